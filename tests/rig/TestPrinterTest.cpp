/*
 * Checks that a test printer and its driver can be seen by this process and its children, and
 * vanish with the objects that made them. The printers follow the isolated registry in force, so a
 * nested registry shows none.
 */
#include "support/TestPrinter.h"

#include "support/ChildProcess.h"
#include "support/IsolatedRegistry.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

namespace
{

// The call is repeated with a larger buffer until the data fits. The count is the one that the
// last call wrote.
DWORD CountPrinters()
{
    DWORD count = 0;
    win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, &count);
    });
    return count;
}

// Expects the printer's name as the first argument and the full path of the driver's first
// dependent file as the second.
CHILD_ROUTINE(FindThePrinterAndItsDriver)
{
    win32::Unique<HANDLE, ::ClosePrinter> printer;
    ASSERT_TRUE(::OpenPrinterW(arguments[0].GetLpwstrForReadingOnly(), printer.Put(), nullptr));
    const auto driver = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetPrinterDriverW(printer.Get(), nullptr, 3, data, size, needed);
    });
    ASSERT_TRUE(driver);
    // The dependent files are a list of null-terminated strings, so this compares only the first,
    // first.dll, and not second.dll.
    EXPECT_EQ(arguments[1], driver->As<DRIVER_INFO_3W>()->pDependentFiles);
    EXPECT_EQ(CountPrinters(), 1u);
}

TEST(Rig, SharesItsPrintersAndDriverDirectoryWithAChildAndNobodyElse)
{
    // Kept outside the block, so that the folder can be looked for after the printer is gone.
    CVString folder;
    {
        const TestPrinter printer({.driver = {.dependentFiles = {L"first.dll", L"second.dll"}}});
        folder = printer.Driver().Folder();
        const std::vector<CVString> arguments{printer.Name(), printer.Driver().PathOf(L"first.dll")};
        RunInChild(FindThePrinterAndItsDriver, {.programName = L"spoolsv.exe", .arguments = arguments});
        RunInChild(FindThePrinterAndItsDriver, {.timeZone = L"Europe/Berlin", .arguments = arguments});
        {
            // This printer borrows the first one's driver, so it must end first, as the inner
            // block makes sure.
            const TestPrinter second({.sharedDriver = &printer.Driver()});
            EXPECT_EQ(CountPrinters(), 2u);
        }
        EXPECT_EQ(CountPrinters(), 1u);
        const IsolatedRegistry stranger;
        EXPECT_EQ(CountPrinters(), 0u);
    }
    EXPECT_FALSE(Exists(folder));
}

// Alone for the device context, which is found through win.ini (see the pass-through test).
TEST(RigAlone, GivesAPrinterCapabilitiesAndADeviceContext)
{
    const TestPrinter printer({.driver = {.configModule = FixturePath(L"twotrays.dll")}});
    EXPECT_EQ(::DeviceCapabilitiesW(printer.Name(), L"LPT1:", DC_BINS, nullptr, nullptr), 2);

    WriteBytes(printer.Driver().PathOf(L"data.ini"), Bytes("not empty"));
    // A failed CreateDCW gives null, which DeleteDC refuses, so one expectation covers both calls.
    EXPECT_TRUE(::DeleteDC(::CreateDCW(nullptr, printer.Name(), nullptr, nullptr)));
}

} // namespace
