#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Test.h"
#include "support/Texts.h"

namespace
{

DWORD RunHost(int rounds)
{
    ::SetEnvironmentVariableW(L"Q4_TEST_TEXTS", TextModulePath(Texts::Ids));
    return RunProgram(CVString::FormatString(L"\"%s\" \"%s\\q4utilQN.dll\" \"%s\" %d",
                                             FixturePath(L"host/host.exe").GetLpcwstr(), LibraryFolder().GetLpcwstr(),
                                             FixturePath(L"host/client.dll").GetLpcwstr(), rounds));
}

TEST(Host, LoadsAndUnloadsTheLibraryWithoutGrowing)
{
    EXPECT_EQ(RunHost(1200), 0u);
}

} // namespace
