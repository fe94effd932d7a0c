#include "support/ChildProcess.h"

#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <map>
#include <shellapi.h>
#include <shlwapi.h>
#include <stdexcept>

namespace
{

constexpr wchar_t kszRoutineSwitch[] = L"--routine";
constexpr wchar_t kszRerunSwitch[] = L"--rerun";
constexpr wchar_t kszRelaySwitch[] = L"--relay";
constexpr DWORD kdwPatience = 60'000;

std::map<CVString, ChildRoutine::Body>& Routines()
{
    static std::map<CVString, ChildRoutine::Body> s_oRoutines;
    return s_oRoutines;
}

std::vector<CVString> OwnArguments()
{
    int count = 0;
    const win32::UniqueLocal<wchar_t*> words(::CommandLineToArgvW(::GetCommandLineW(), &count));
    return {words.Get() + 1, words.Get() + count};
}

CVString OwnProgram()
{
    wchar_t path[MAX_PATH]{};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

CVString Quoted(const CVString& argument)
{
    return L'"' + argument + (argument.Right(1) == L"\\" ? L"\\\"" : L"\"");
}

// The real HKEY_CURRENT_USER, also while the registry is isolated.
win32::UniqueKey RealUserKey()
{
    using Open = LONG(ACCESS_MASK, HKEY*);
    win32::UniqueKey key;
    win32::FindFunction<Open>(::GetModuleHandleW(L"ntdll.dll"), "RtlOpenCurrentUser")(KEY_ALL_ACCESS, key.Put());
    return key;
}

// Wine takes the locale, the zone and its own settings from the host's environment, which CreateProcessW does not
// reach. A child that needs any of them is started through the host, by a relay process that waits for it.
std::vector<CVString> RelayFor(const ChildOptions& options)
{
    std::vector<CVString> settings = options.environment;
    if (!options.locale.IsEmpty())
        settings.push_back(L"LC_ALL=" + options.locale + L".UTF-8");
    if (!options.timeZone.IsEmpty())
        settings.push_back(L"TZ=" + options.timeZone);
    if (settings.empty())
        return {};

    std::vector<CVString> relay{OwnProgram(), kszRelaySwitch, L"env", L"WINEPATH=" + LibraryFolder()};
    const win32::Unique<wchar_t*, ::FreeEnvironmentStringsW> inherited(::GetEnvironmentStringsW());
    for (const wchar_t* entry = inherited.Get(); *entry; entry += ::lstrlenW(entry) + 1)
    {
        if (CVString(entry).Find(L"Q4_TEST_") == 0)
            relay.emplace_back(entry);
    }
    relay.insert(relay.end(), settings.begin(), settings.end());
    relay.emplace_back(L"wine");
    return relay;
}

// A copy of the program in another folder still has to find the library and the fixtures.
void PublishFolders()
{
    ::SetEnvironmentVariableW(L"PATH", LibraryFolder() + L';' + CVString(_wgetenv(L"PATH")));
    ::SetEnvironmentVariableW(L"Q4_TEST_FIXTURES", FixturePath({}));
}

} // namespace

ChildRoutine::ChildRoutine(const char* name, Body body) : m_pszName(name)
{
    if (!Routines().emplace(name, body).second)
        throw std::logic_error(std::string("two child routines are named ") + name);
}

std::optional<int> ChildRoutine::RunIfAsked()
{
    const std::vector<CVString> arguments = OwnArguments();
    if (!arguments.empty() && arguments[0] == kszRelaySwitch)
        return RunHostCommand({arguments.begin() + 1, arguments.end()});
    if (arguments.size() < 2 || arguments[0] != kszRoutineSwitch)
        return std::nullopt;
    EXPECT_NO_THROW(Routines().at(arguments[1])({arguments.begin() + 2, arguments.end()}));
    return testing::UnitTest::GetInstance()->Failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}

ChildProcess::ChildProcess(const ChildRoutine& routine, const ChildOptions& options)
    : ChildProcess({kszRoutineSwitch, routine.Name()}, options)
{
}

ChildProcess::ChildProcess(std::vector<CVString> arguments, const ChildOptions& options)
{
    CVString program = OwnProgram();
    if (!options.programName.IsEmpty() || !options.filesBeside.empty() || !options.windowsVersion.IsEmpty())
    {
        const CVString name = options.programName.IsEmpty() ? UniqueName(L"child") + L".exe" : options.programName;
        program = m_oFolder.emplace() / name;
        CopyTo(OwnProgram(), program);
        for (const CVString& file : options.filesBeside)
            CopyTo(file, *m_oFolder / ::PathFindFileNameW(file));
    }
    if (const CVString& version = options.windowsVersion; !version.IsEmpty())
    {
        // Wine keeps the version by program name, which for a shared name would reach other tests.
        EXPECT_TRUE(options.programName.IsEmpty()) << "a child cannot have both a name and a version";
        m_csVersionKey = CVString(L"Software\\Wine\\AppDefaults\\") + ::PathFindFileNameW(program);
        ::RegSetKeyValueW(RealUserKey().Get(), m_csVersionKey, L"Version", REG_SZ, version.GetLpcwstr(),
                          (version.GetLength() + 1) * sizeof(wchar_t));
    }

    PublishFolders();
    std::vector<CVString> words = RelayFor(options);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    CVString commandLine;
    for (const CVString& word : words)
        commandLine += Quoted(word) + L' ';
    commandLine.TrimRight();

    STARTUPINFOW startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(words[0], commandLine.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &started))
        throw std::runtime_error("the child did not start: error " + std::to_string(::GetLastError()));
    ::CloseHandle(started.hThread);
    m_hProcess.Reset(started.hProcess);
}

ChildProcess::~ChildProcess()
{
    Kill();
    if (!m_csVersionKey.IsEmpty())
        ::RegDeleteKeyW(RealUserKey().Get(), m_csVersionKey);
}

DWORD ChildProcess::Wait()
{
    DWORD code = EXIT_FAILURE;
    ::WaitForSingleObject(Handle(), INFINITE);
    ::GetExitCodeProcess(Handle(), &code);
    return code;
}

void ChildProcess::Kill()
{
    ::TerminateProcess(Handle(), EXIT_FAILURE);
    Wait();
}

DWORD RunProgram(CVString commandLine)
{
    STARTUPINFOW startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &started))
        return EXIT_FAILURE;
    const win32::UniqueHandle process(started.hProcess);
    const win32::UniqueHandle thread(started.hThread);
    DWORD code = EXIT_FAILURE;
    ::WaitForSingleObject(process.Get(), INFINITE);
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

void RunInChild(const ChildRoutine& routine, const ChildOptions& options)
{
    EXPECT_EQ(ChildProcess(routine, options).Wait(), 0u) << "the child routine " << routine.Name() << " failed";
}

bool RerunInChild(const ChildOptions& options)
{
    if (const std::vector<CVString> own = OwnArguments(); !own.empty() && own[0] == kszRerunSwitch)
        return false;

    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const CVString filter =
        CVString(L"--gtest_filter=") + CVString(test->test_suite_name()) + L'.' + CVString(test->name());
    EXPECT_EQ(ChildProcess({kszRerunSwitch, filter}, options).Wait(), 0u) << "the test failed in its child process";
    return true;
}

bool NamedEvent::Wait() const
{
    return ::WaitForSingleObject(m_hEvent.Get(), kdwPatience) == WAIT_OBJECT_0;
}
