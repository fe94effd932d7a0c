#include "environment/system/MiscRoutines.h"

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"

#include <tlhelp32.h>

namespace
{

using MR = MiscRoutines;

constexpr wchar_t kszCloses[] = L"closes";

// A top-level window that ends the child on WM_CLOSE, or ignores it; the event tells the parent that it is there.
CHILD_ROUTINE(KeepWindowOpen)
{
    static bool s_bCloses = arguments[1] == kszCloses;
    const HWND window = ::CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const WNDPROC procedure = [](HWND target, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE && !s_bCloses)
            return 0;
        if (message == WM_DESTROY)
            ::PostQuitMessage(0);
        return ::DefWindowProcW(target, message, wParam, lParam);
    };
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    NamedEvent(arguments[0]).Set();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
}

std::unique_ptr<ChildProcess> StartWindow(const CVString& program, bool closes)
{
    const CVString eventName = UniqueName(L"ready");
    const NamedEvent ready(eventName);
    auto child = std::make_unique<ChildProcess>(
        KeepWindowOpen, ChildOptions{.programName = program, .arguments = {eventName, closes ? kszCloses : L"stays"}});
    EXPECT_TRUE(ready.Wait());
    return child;
}

TEST(MiscRoutines, FindsAProcessByItsFileNameInAnyCase)
{
    const CVString program = UniqueName(L"found") + L".exe";
    const auto child = StartWindow(program, true);
    DWORD id = 0;
    CVString shouted = program;
    shouted.MakeUpper();
    EXPECT_TRUE(MR().VrlFindProcess(shouted, &id));
    EXPECT_EQ(id, ::GetProcessId(child->Handle()));
    EXPECT_FALSE(MR().VrlFindProcess(UniqueName(L"missing") + L".exe", &id));
    EXPECT_FALSE(MR().VrlFindProcess(program.Left(program.GetLength() - 1), &id));
}

TEST(MiscRoutines, ClosesAProcessOrTerminatesItAfterTheWait)
{
    for (const auto& [closes, atOnce, expected] : {std::tuple{true, false, 1}, {false, false, 2}, {true, true, 2}})
    {
        const CVString program = UniqueName(L"ended") + L".exe";
        const auto child = StartWindow(program, closes);
        // A window that closes has a minute; one that does not, a moment.
        EXPECT_EQ(MR().VrlKillProcess(program, closes ? 60'000 : 10, atOnce, false), expected);
        EXPECT_EQ(::WaitForSingleObject(child->Handle(), 60'000), WAIT_OBJECT_0);
        DWORD code = 1;
        ::GetExitCodeProcess(child->Handle(), &code);
        EXPECT_TRUE(expected != 2 || code == 0) << code;
    }
}

TEST(MiscRoutines, AFailedWaitEndsNothing)
{
    const CVString program = UniqueName(L"waited") + L".exe";
    const auto child = StartWindow(program, false);
    const auto failing = SWAP_IMPORT(WaitForSingleObject, [](auto...) { return WAIT_FAILED; });
    EXPECT_EQ(MR().VrlKillProcess(program, 0, false, false), 0);
    EXPECT_EQ(::WaitForSingleObject(child->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(MiscRoutines, KillingWhatIsNotThereTouchesNoPrivilege)
{
    int tokens = 0;
    const auto token = SWAP_IMPORT(OpenProcessToken, [&](auto...) { return ++tokens, FALSE; });
    EXPECT_EQ(MR().VrlKillProcess(UniqueName(L"absent") + L".exe", 0, true, true), 0);
    EXPECT_EQ(tokens, 0);
}

// A process that is always there again, and that the library may always terminate.
struct Revenant
{
    static BOOL WINAPI Next(HANDLE, PROCESSENTRY32W* entry)
    {
        wcscpy(entry->szExeFile, L"revenant.exe");
        entry->th32ProcessID = 4242;
        return TRUE;
    }

    int opened = 0;
    ImportSwap lookup = SWAP_IMPORT(GetProcAddress, [](HMODULE module, const char* name) -> FARPROC {
        if (strcmp(name, "Process32NextW") == 0)
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Next));
        return ::GetProcAddress(module, name);
    });
    ImportSwap opening = SWAP_IMPORT(OpenProcess, [this](DWORD access, BOOL, DWORD id) {
        EXPECT_EQ(access, static_cast<DWORD>(PROCESS_TERMINATE | SYNCHRONIZE));
        EXPECT_EQ(id, 4242u);
        ++opened;
        return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    });
    ImportSwap terminating = SWAP_IMPORT(TerminateProcess, [](auto...) { return TRUE; });
};

TEST(MiscRoutines, GivesUpOnAProcessThatComesBackAfter49Attempts)
{
    Revenant revenant;
    EXPECT_EQ(MR().VrlKillProcess(L"REVENANT.EXE", 0, true, true), 2);
    EXPECT_EQ(revenant.opened, 49);
    revenant.opened = 0;
    EXPECT_EQ(MR().VrlKillProcess(L"revenant.exe", 0, true, false), 2);
    EXPECT_EQ(revenant.opened, 1);
}

TEST(MiscRoutines, LaunchesAProgramAndHandsOverItsProcess)
{
    HANDLE process = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(MR().LaunchBinary(L"", L"cmd.exe /c exit 3", MR::WTE_ProcessEnd, &process, nullptr, 1));
    const win32::UniqueHandle owned(process);
    EXPECT_EQ(::WaitForSingleObject(process, 60'000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u);

    const int handles = OpenHandleCount();
    process = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(MR().LaunchBinary(L"", L"no-such-program.exe", MR::WTE_ProcessEnd, &process, nullptr, 0));
    EXPECT_EQ(process, nullptr);
    EXPECT_TRUE(MR().LaunchBinary(L" ", L"cmd.exe /c exit 0", MR::WTE_ProcessEnd, nullptr, nullptr, 0));
    EXPECT_EQ(OpenHandleCount(), handles);
}

TEST(MiscRoutines, LaunchesWithTheStartUpRecordAndNeverAShortenedLine)
{
    struct Call
    {
        bool application;
        CVString commandLine;
        BOOL inherits;
        STARTUPINFOW* startup;
        STARTUPINFOW record;
    };
    std::vector<Call> calls;
    const auto start =
        SWAP_IMPORT(CreateProcessW, [&](const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES*,
                                        SECURITY_ATTRIBUTES*, BOOL inherits, DWORD, void*, const wchar_t*,
                                        STARTUPINFOW* startup, PROCESS_INFORMATION*) {
            calls.push_back({application != nullptr, commandLine ? commandLine : L"", inherits, startup, *startup});
            ::SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        });

    STARTUPINFOW given{.cb = sizeof(given), .dwFlags = STARTF_USESTDHANDLES};
    MR().LaunchBinary(L"", L"program hidden", MR::WTE_NoWait, nullptr, nullptr, 1);
    MR().LaunchBinary(L"program.exe", L"", MR::WTE_NoWait, nullptr, &given, 1);
    const CVString longest(L'x', MAX_PATH - 1);
    MR().LaunchBinary(L"", longest, MR::WTE_NoWait, nullptr, nullptr, 0);
    EXPECT_FALSE(MR().LaunchBinary(L"", longest + L"x", MR::WTE_NoWait, nullptr, nullptr, 0));
    EXPECT_FALSE(MR().LaunchBinary(longest + L"x", L"", MR::WTE_NoWait, nullptr, nullptr, 0));

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].application);
    EXPECT_EQ(calls[0].commandLine, L"program hidden");
    EXPECT_EQ(calls[0].inherits, TRUE);
    EXPECT_EQ(calls[0].record.dwFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(calls[0].record.wShowWindow, SW_HIDE);
    EXPECT_TRUE(calls[1].application);
    EXPECT_EQ(calls[1].commandLine, L"");
    EXPECT_EQ(calls[1].startup, &given);
    EXPECT_EQ(calls[2].commandLine, longest);
    EXPECT_EQ(calls[2].record.dwFlags, 0u);
}

} // namespace
