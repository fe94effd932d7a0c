#include "support/Files.h"
#include "support/Test.h"
#include "support/Texts.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

DWORD RunHost(int rounds)
{
    ::SetEnvironmentVariableW(L"Q4_TEST_TEXTS", TextModulePath(Texts::Ids));
    CVString commandLine =
        CVString::FormatString(L"\"%s\" \"%s\\q4utilQN.dll\" \"%s\" %d", FixturePath(L"host/host.exe").GetLpcwstr(),
                               LibraryFolder().GetLpcwstr(), FixturePath(L"host/client.dll").GetLpcwstr(), rounds);
    STARTUPINFOW startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION started{};
    EXPECT_TRUE(::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &started));
    const win32::UniqueHandle process(started.hProcess);
    const win32::UniqueHandle thread(started.hThread);
    DWORD code = EXIT_FAILURE;
    ::WaitForSingleObject(process.Get(), INFINITE);
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

TEST(Host, LoadsAndUnloadsTheLibraryWithoutGrowing)
{
    EXPECT_EQ(RunHost(1200), 0u);
}

} // namespace
