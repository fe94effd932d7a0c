#include "support/ChildProcess.h"
#include "support/Encryption.h"
#include "support/Files.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "support/TestPrinter.h"
#include "support/Texts.h"

namespace
{

constexpr int knRounds = 1200;
constexpr int knRoundsBesideAnotherRuntime = 100;

// What the host's client works with: a printer, a folder for its files, and all that its files need to be encrypted.
class Host : public testing::Test
{
protected:
    Host()
    {
        SetFileEncryptionPrefix(FileEncryptionInPlace::kszPrefix);
        CopyTo(CryptoModuleInPlace::Path(), m_oPrinter.Driver().PathOf(L"q4encrQN.dll"));
        ::SetEnvironmentVariableW(L"Q4_TEST_TEXTS", TextModulePath(Texts::Ids));
    }

    // Runs the host program, or a copy of it, to its end.
    DWORD Run(const CVString& program, int rounds, const CVString& foreignRuntime = {}) const
    {
        CVString command =
            CVString::FormatString(L"\"%s\" \"%s\\q4utilQN.dll\" \"%s\" %d \"%s\" \"%s\"", program.GetLpcwstr(),
                                   LibraryFolder().GetLpcwstr(), FixturePath(L"host/client.dll").GetLpcwstr(), rounds,
                                   m_oPrinter.Name().GetLpcwstr(), m_oFiles.Path().GetLpcwstr());
        if (!foreignRuntime.IsEmpty())
            command += L" \"" + foreignRuntime + L'"';
        return RunProgram(command);
    }

    static CVString Program() { return FixturePath(L"host/host.exe"); }

private:
    IsolatedCommonData m_oCommon;
    TestPrinter m_oPrinter;
    TempFolder m_oFiles;
};

TEST_F(Host, LoadsAndUnloadsTheLibraryWithoutGrowing)
{
    EXPECT_EQ(Run(Program(), knRounds), 0u);
}

TEST_F(Host, LoadsAndUnloadsTheLibraryInTheSpoolerWithoutGrowing)
{
    const TempFolder folder;
    CopyTo(Program(), folder / L"spoolsv.exe");
    EXPECT_EQ(Run(folder / L"spoolsv.exe", knRounds), 0u);
}

TEST_F(Host, UsesItsOwnRuntimeWhereAnotherIsLoaded)
{
    EXPECT_EQ(Run(Program(), knRoundsBesideAnotherRuntime, FixturePath(L"host/foreign")), 0u);
}

} // namespace
