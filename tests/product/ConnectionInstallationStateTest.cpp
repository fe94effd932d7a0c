#include "environment/print/PrintDriver.h"

#include "ProductFixture.h"
#include "support/ImportSwap.h"

namespace
{

wchar_t s_szServer[] = L"\\\\srvx64";

} // namespace

TEST(ConnectionInstallationState, AnotherMachinesPrinterIsInstalledOnceItsPackageIsUnpackedHere)
{
    const InstalledProduct installed;
    installed.Installed().SetText(L"vInstallCompleted", L"Phase1Done");
    PrintDriver driver;
    EXPECT_EQ(driver.GetInstallationStateFromHandle(installed.Handle()), PrintDriver::kwPhase1Done);

    // The spooler reports the printer as shared by a server.
    const auto connection =
        SWAP_IMPORT(GetPrinterW, [](HANDLE handle, DWORD level, BYTE* data, DWORD size, DWORD* needed) {
            const BOOL read = ::GetPrinterW(handle, level, data, size, needed);
            if (read && data && level == 4)
                reinterpret_cast<PRINTER_INFO_4W*>(data)->pServerName = s_szServer;
            if (read && data && level == 2)
                reinterpret_cast<PRINTER_INFO_2W*>(data)->pServerName = s_szServer;
            return read;
        });
    EXPECT_FALSE(driver.HasProductCabBeenExtracted(installed.Handle()));
    EXPECT_EQ(driver.GetInstallationStateFromHandle(installed.Handle()), PrintDriver::kwNotInstalled);

    installed.Write(L"DCPVersion.txt", "1");
    EXPECT_TRUE(driver.HasProductCabBeenExtracted(installed.Handle()));
    EXPECT_EQ(driver.GetInstallationStateFromHandle(installed.Handle()), PrintDriver::kwInstalled);
}
