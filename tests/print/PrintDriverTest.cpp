#include "environment/print/PrintDriver.h"

#include "environment/print/Printer.h"
#include "SpoolerStandIns.h"
#include "support/Files.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <cstring>
#include <span>

using testing::ElementsAre;
using Bits = unsigned long long;

namespace
{

constexpr wchar_t kszMissing[] = L"no such printer";

// Gives the driver's module, which the test names, the version of a fixture.
void InstallCore(const TestPrinter& printer, const CVString& module, const CVString& version)
{
    CopyTo(FixturePath(L"cores\\" + version + L".dll"), printer.Driver().PathOf(module));
}

TEST(PrintDriver, ReadsTheDriversRecords)
{
    const TestPrinter printer({.driver = {.dependentFiles = {L"Q4UtilQN.DLL", L"sub\\Other.dll"}}});
    const CVString& driver = printer.Driver().Name();
    PrintDriver reader;
    EXPECT_TRUE(!reader.GetDriverInfoPtr() && reader.GetDriverInfoSize() == 0 &&
                reader.GetDriverInfoLevel() == 0xFFFFFFFF);

    const auto* info = static_cast<DRIVER_INFO_3W*>(reader.GetDriverInfo(printer.Handle(), 3));
    ASSERT_TRUE(info);
    EXPECT_EQ(CVString(info->pName), driver);
    EXPECT_EQ(reader.GetDriverInfoLevel(), 3u);
    EXPECT_GE(reader.GetDriverInfoSize(), sizeof(DRIVER_INFO_3W));
    EXPECT_EQ(reader.GetDriverInfoPtr(), info);
    EXPECT_EQ(CVString(static_cast<DRIVER_INFO_1W*>(reader.GetDriverInfo(printer.Name(), 1))->pName), driver);

    EXPECT_EQ(reader.GetDriverName(printer.Handle()), driver);
    EXPECT_EQ(reader.GetDriverName(printer.Name()), driver);
    EXPECT_EQ(reader.GetDriverPathFromHandle(printer.Handle()), printer.Driver().Folder());
    EXPECT_EQ(reader.GetDriverPathFromName(printer.Name()), printer.Driver().Folder());
    EXPECT_THAT(reader.GetDriverDependentFiles(printer.Handle()), ElementsAre(L"q4utilqn.dll", L"other.dll"));
    EXPECT_THAT(reader.GetDriverDependentFiles(printer.Name()), ElementsAre(L"q4utilqn.dll", L"other.dll"));

    for (HANDLE invalid : {HANDLE(nullptr), INVALID_HANDLE_VALUE})
    {
        Thrown<ExceptionPrintDriverFailure>([&] { reader.GetDriverInfo(invalid, 1); });
        EXPECT_EQ(reader.GetDriverName(invalid), L"");
        Thrown<ExceptionPrintDriverFailure>([&] { reader.GetDriverPathFromHandle(invalid); });
        Thrown<ExceptionPrintDriverFailure>([&] { reader.GetDriverDependentFiles(invalid); });
        Thrown<ExceptionPrintDriverFailure>([&] { reader.GetDisplayableDriverVersion(invalid); });
    }
    Thrown<ExceptionPrinterFailure>([&] { reader.GetDriverInfo(kszMissing, 1); });
    Thrown<ExceptionPrinterFailure>([&] { reader.GetDriverPathFromName(kszMissing); });
    const auto refused = SWAP_IMPORT(GetPrinterDriverW, [](auto...) { return FailWith(ERROR_ACCESS_DENIED); });
    Thrown<ExceptionPrintDriverFailure>([&] { reader.GetDriverInfo(printer.Handle(), 1); });
    EXPECT_TRUE(!reader.GetDriverInfoPtr() && reader.GetDriverInfoLevel() == 0xFFFFFFFF);
}

TEST(PrintDriver, TellsItsVersionsAndEnumeratesTheDrivers)
{
    const TestPrinter printer;
    PrintDriver reader;
    EXPECT_EQ(PrintDriver::GetDisplayableDriverVersion(), L"5.528.11.0N 2017.02.22");
    EXPECT_EQ(reader.GetDisplayableDriverVersion(printer.Handle()), L"??.??.??.??");
    InstallCore(printer, L"q4upQN.dll", L"0.3.5252.0");
    EXPECT_EQ(reader.GetDisplayableDriverVersion(printer.Name()), L"0.3.5252.0");

    ByteBuffer records = Bytes("left over");
    EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(2, records, nullptr, nullptr));
    EXPECT_EQ(records, Bytes("left over"));
    DWORD count = 0;
    ASSERT_TRUE(PrintDriver::EnumeratePrinterDrivers(2, records, &count, nullptr));
    const std::span drivers(reinterpret_cast<const DRIVER_INFO_2W*>(records.data()), count);
    EXPECT_EQ(std::ranges::count(drivers, printer.Driver().Name(),
                                 [](const DRIVER_INFO_2W& driver) { return CVString(driver.pName); }),
              1);
    EXPECT_FALSE(PrintDriver::EnumeratePrinterDrivers(2, records, &count, L"no such environment"));
    EXPECT_TRUE(records.empty() && count == 0);

    Thrown<ExceptionPrintDriverFailure>([&] { PrintDriver::BackupDriverStore(printer.Handle()); });
    Thrown<ExceptionPrintDriverFailure>([&] { PrintDriver::BackupDriverStore(printer.Name()); });
    Thrown<ExceptionPrintDriverFailure>([&] { PrintDriver::RestoreDriverStore(printer.Handle()); });
    Thrown<ExceptionPrintDriverFailure>([&] { PrintDriver::RestoreDriverStore(printer.Name()); });
}

TEST(PrintDriver, NeverGuessesTheDriverDirectory)
{
    const TestPrinter printer;
    {
        const auto refused = SWAP_IMPORT(GetPrinterDriverDirectoryW, [](auto...) { return FailWith(ERROR_BUSY); });
        Thrown<ExceptionPrintDriverFailure>([] { PrintDriver::GetPrinterDriverDirectoryRoot({}); });
        Thrown<ExceptionPrintDriverFailure>(
            [&] { PrintDriver::GetVorlaDriverDataFilePathFromHandle(printer.Handle()); });
    }
    const CVString root = printer.Driver().Folder();
    EXPECT_EQ(PrintDriver::GetPrinterDriverDirectoryRoot(L"  "), root);
    EXPECT_EQ(PrintDriver::GetVorlaDriverDataFilePath({}), root + L"\\Vorla");
    EXPECT_EQ(PrintDriver::GetVorlaDriverDataFilePathFromName(printer.Name()), root + L"\\Vorla");

    // The local answer is remembered; a server is asked every time.
    int asked = 0;
    const auto counted = SWAP_IMPORT(GetPrinterDriverDirectoryW, [&](auto... arguments) {
        ++asked;
        return ::GetPrinterDriverDirectoryW(arguments...);
    });
    EXPECT_EQ(PrintDriver::GetVorlaDriverDataFilePathFromHandle(nullptr), root + L"\\Vorla");
    EXPECT_EQ(asked, 0);
    Thrown<ExceptionPrintDriverFailure>([] { PrintDriver::GetPrinterDriverDirectoryRoot(L"\\\\nowhere"); });
    EXPECT_GT(asked, 0);
    EXPECT_EQ(PrintDriver::GetPrinterDriverDirectoryRoot({}), root);
}

// A spooler that fills the driver's record only in part, leaving two pointers aimed outside the texts.
BOOL PartlyFilled(HANDLE printer, wchar_t* environment, DWORD level, BYTE* data, DWORD size, DWORD* needed)
{
    if (!::GetPrinterDriverW(printer, environment, level, data, size, needed))
        return FALSE;
    auto* record = reinterpret_cast<DRIVER_INFO_6W*>(data);
    static wchar_t s_szElsewhere[] = L"elsewhere";
    record->pHelpFile = s_szElsewhere;
    record->pMonitorName = reinterpret_cast<wchar_t*>(data + sizeof(wchar_t*));
    record->pszProvider = record->pName;
    return FailWith(ERROR_INVALID_DATA);
}

TEST(PrintDriver, MakesARecordThatTheSpoolerFilledOnlyInPartSafeToRead)
{
    const TestPrinter printer({.driver = {.dependentFiles = {L"one.dll", L"two.dll"}}});
    const auto partly = SWAP_IMPORT(GetPrinterDriverW, PartlyFilled);
    PrintDriver reader;
    const auto* info = static_cast<DRIVER_INFO_6W*>(reader.GetDriverInfo(printer.Handle(), 6));
    ASSERT_TRUE(info);
    EXPECT_EQ(reader.GetDriverInfoLevel(), 6u);
    EXPECT_EQ(CVString(info->pName), L"??" + printer.Driver().Name().Mid(2));
    EXPECT_EQ(CVString(info->pDataFile), printer.Driver().PathOf(L"data.ini"));
    EXPECT_TRUE(!info->pHelpFile && !info->pMonitorName && !info->pszProvider);
    const auto* end = static_cast<const BYTE*>(reader.GetDriverInfoPtr()) + reader.GetDriverInfoSize();
    EXPECT_THAT(
        win32::BoundedTextList(info->pDependentFiles, end - reinterpret_cast<const BYTE*>(info->pDependentFiles)),
        ElementsAre(printer.Driver().PathOf(L"one.dl")))
        << "the list now ends in front of what the spooler may have left unfilled";
}

struct CoreCase
{
    const wchar_t* module;
    const wchar_t* version; // of the fixture copied to the module, if any
    const wchar_t* configModule;
    const wchar_t* nameEnd;
    Bits expected;
};

TEST(PrintDriver, TellsTheBaseTypeByTheCoreDriverAndItsVersion)
{
    constexpr CoreCase kaoCases[] = {
        {L"UNIDRV.DLL", L"0.3.1296.3", L"unidrvui.dll", L"", 0x1},
        {L"unidrv.dll", L"0.3.1296.4", L"unidrvui.dll", L"", 0x11},
        {L"unidrv.dll", L"0.3.5251.65535", L"unidrvui.dll", L"", 0x11},
        {L"unidrv.dll", L"0.3.5252.0", L"unidrvui.dll", L"", 0x31},
        {L"unidrv.dll", L"0.4.9999.0", L"unidrvui.dll", L"", 0x1},
        {L"unidrv.dll", nullptr, L"unidrvui.dll", L"", 0x1},
        {L"pscript5.dll", L"0.3.1296.4", L"ps5ui.dll", L"", 0x202},
        {L"pscript5.dll", L"0.3.5251.65535", L"ps5ui.dll", L"", 0x202},
        {L"pscript5.dll", L"0.3.5252.0", L"ps5ui.dll", L"", 0x222},
        {L"mxdwdrv.dll", nullptr, L"PS5UI.DLL", L"", 0x424},
        {L"mxdwdrv.dll", nullptr, L"ps5ui.dll", L" pdf", 0x80024},
        {L"mxdwdrv.dll", nullptr, L"unidrvui.dll", L"", 0x428},
        {L"render.dll", nullptr, L"ps5ui.dll", L"", 0},
    };
    for (const auto& [module, version, configModule, nameEnd, expected] : kaoCases)
    {
        const TestPrinter printer(
            {.driver = {.name = UniqueName(L"driver") + nameEnd, .driverFile = module, .configFile = configModule}});
        if (version)
            InstallCore(printer, module, version);
        PrintDriver driver;
        EXPECT_EQ(driver.GetBaseDriverTypeFromDriverInfo2(printer.Handle()), expected) << module << ' ' << version;
        EXPECT_EQ(driver.GetDriverCapability(printer.Handle(), PrintDriver::kullBaseDriverTypeMask), expected & 0xF);
        ::DeleteFileW(printer.Driver().PathOf(module));
    }

    const TestPrinter foreign({.driver = {.driverFile = L"mxdwdrv.dll", .configFile = L"other.dll"}});
    Thrown<ExceptionPrintDriverFailure>([&] { PrintDriver().GetBaseDriverTypeFromDriverInfo2(foreign.Handle()); });
    Thrown<ExceptionPrinterFailure>([] { PrintDriver().GetBaseDriverTypeFromDriverInfo2(kszMissing); });
}

// Counts what reaches the spooler.
struct SpoolerCalls
{
    int count = 0;
    ImportSwap driver = SWAP_IMPORT(GetPrinterDriverW, [this](auto... arguments) {
        ++count;
        return ::GetPrinterDriverW(arguments...);
    });
    ImportSwap data = SWAP_IMPORT(GetPrinterDataExW, [this](auto... arguments) {
        ++count;
        return ::GetPrinterDataExW(arguments...);
    });
};

TEST(PrintDriver, GivesAllCapabilitiesAtOnceAndRemembersThemByDriver)
{
    const TestPrinter printer({.driver = {.driverFile = L"unidrv.dll"}});
    InstallCore(printer, L"unidrv.dll", L"0.3.5252.0");
    printer.SetText(L"vPDL", L"PCL XL and PCLXL");
    printer.SetText(L"vColor", L"Full Color");
    printer.SetText(L"vInbox", L"YES");
    constexpr Bits kullAll = 0x31 | 0x40 | 0x800 | 0x4000;

    PrintDriver first;
    EXPECT_EQ(first.GetCapabilities(printer.Handle()), kullAll);
    {
        const SpoolerCalls calls;
        EXPECT_EQ(first.GetCapabilities(printer.Handle()), kullAll);
        EXPECT_EQ(first.GetDriverCapability(printer.Handle(), PrintDriver::kullColorModeMask), 0x800u);
        EXPECT_EQ(calls.count, 0) << "the object knows all four groups";
    }

    // The process remembers every group but the colour mode, which each object reads anew.
    printer.SetText(L"vPDL", L"PostScript");
    printer.SetText(L"vColor", L"Monochrome");
    printer.SetText(L"vInbox", L"no");
    PrintDriver second;
    EXPECT_EQ(second.GetCapabilities(printer.Name()), kullAll - 0x800 + 0x1000);
    EXPECT_EQ(second.GetDriverCapability(printer.Name(), 0x8000), 0u) << "a mask of no group finds nothing new";

    // A stored word stands for the core driver's, and a PDL bit in it answers for the PDL group.
    const TestPrinter stored;
    stored.SetData(L"vBaseDriverCaps", Hex("0002000000000000"));
    stored.SetText(L"vPDL", L"XPS");
    PrintDriver third;
    EXPECT_EQ(third.GetDriverCapability(stored.Handle(), PrintDriver::kullBaseDriverTypeMask), 0u);
    EXPECT_EQ(third.GetDriverCapability(stored.Handle(), PrintDriver::kullPdlMask), 0x200u);
    EXPECT_EQ(third.GetDriverCapability(stored.Handle(), PrintDriver::kullColorModeMask), 0u);
    Thrown<ExceptionPrintDriverFailure>([&] { third.GetDriverCapability(INVALID_HANDLE_VALUE, 0xF); });
    Thrown<ExceptionPrinterFailure>([&] { third.GetCapabilities(kszMissing); });
}

TEST(PrintDriver, DriversWhoseNamesCannotBeReadShareNoCapabilities)
{
    const TestPrinter unidrv({.driver = {.driverFile = L"unidrv.dll"}});
    const TestPrinter pscript({.driver = {.driverFile = L"pscript5.dll"}});
    const auto nameless =
        SWAP_IMPORT(GetPrinterDriverW, [](HANDLE printer, wchar_t* environment, DWORD level, auto... rest) {
            return level == 1 ? FailWith(ERROR_ACCESS_DENIED)
                              : ::GetPrinterDriverW(printer, environment, level, rest...);
        });
    EXPECT_EQ(PrintDriver().GetDriverCapability(unidrv.Handle(), PrintDriver::kullBaseDriverTypeMask), 0x1u);
    EXPECT_EQ(PrintDriver().GetDriverCapability(pscript.Handle(), PrintDriver::kullBaseDriverTypeMask), 0x2u);
}

struct StoredFeature
{
    DWORD type;
    const char* hex;
    const wchar_t* text;
    std::vector<CVString> texts;
    DWORD number;
};

TEST(PrintDriver, ReadsDeviceFeaturesWithinTheirBytes)
{
    const TestPrinter printer;
    const std::vector<StoredFeature> features = {
        {REG_SZ, "6100 6200 0000", L"ab", {}, 0},
        {REG_SZ, "6100 6200", L"ab", {}, 0},
        {REG_SZ, "6100 6200 63", L"ab", {}, 0},
        {REG_EXPAND_SZ, "6100 0000", L"", {}, 0},
        {REG_MULTI_SZ, "6100 0000 6200 0000 0000", L"", {L"a", L"b"}, 0},
        {REG_MULTI_SZ, "6100 0000 6200", L"", {L"a", L"b"}, 0},
        {REG_MULTI_SZ, "6100 0000 0000 6200 0000 0000", L"", {L"a"}, 0},
        {REG_DWORD, "07000000", L"", {}, 7},
        {REG_DWORD, "0700", L"", {}, 0},
        {REG_DWORD, "00000000", L"", {}, 0},
        {REG_BINARY, "07000000", L"", {}, 0},
    };
    for (const auto& [type, hex, text, texts, number] : features)
    {
        printer.SetData(L"feature", Hex(hex), type, L"Features");
        printer.SetData(L"feature", Hex(hex), type);
        const HANDLE handle = printer.Handle();
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueStringEx(handle, L"Features", L"feature"), text) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(handle, L"feature"), text) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueStringsEx(handle, L"Features", L"feature"), texts) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueStrings(handle, L"feature"), texts) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueDWORDEx(handle, L"Features", L"feature"), number) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueDWORD(handle, L"feature"), number) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueBOOLEx(handle, L"Features", L"feature"), number == 0) << hex;
        EXPECT_EQ(PrintDriver::GetDeviceFeatureValueBOOL(handle, L"feature"), number == 0) << hex;
    }

    printer.SetNumber(L"number", 3);
    printer.SetText(L"text", L"by name");
    const CVString& name = printer.Name();
    EXPECT_EQ(PrintDriver::GetDeviceFeatureValueStringEx(TestPrinter::kszDriverData, name, L"text"), L"by name");
    EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(name, L"text"), L"by name");
    EXPECT_THAT(PrintDriver::GetDeviceFeatureValueStrings(name, L"text"), ElementsAre());
    EXPECT_EQ(PrintDriver::GetDeviceFeatureValueDWORD(name, L"number"), 3u);
    EXPECT_FALSE(PrintDriver::GetDeviceFeatureValueBOOL(name, L"number"));
    EXPECT_TRUE(PrintDriver::GetDeviceFeatureValueBOOL(printer.Handle(), L"missing"));
    EXPECT_EQ(PrintDriver::GetDeviceFeatureValueString(kszMissing, L"text"), L"");
    Thrown<ExceptionPrinterFailure>([] { PrintDriver::GetDeviceFeatureValueDWORD(kszMissing, L"number"); });
    Thrown<ExceptionPrinterFailure>([] { PrintDriver::GetDeviceFeatureValueStringsEx(kszMissing, L"k", L"v"); });
}

TEST(PrintDriver, KnowsThePrintProcessorAndTheColourSystem)
{
    const TestPrinter plain;
    PrintDriver driver;
    EXPECT_EQ(driver.GetPrintProcessorInstalledFromHandle(plain.Handle()), 0x8000u);
    plain.SetText(L"vPrintProc", L"yes");
    EXPECT_EQ(driver.GetPrintProcessorInstalledFromName(plain.Name()), 0x8000u) << "the object remembers";
    EXPECT_EQ(PrintDriver().GetPrintProcessorInstalledFromName(plain.Name()), 0x10000u);

    for (const auto& [color, plugIn, expected] :
         {std::tuple{L"color", L"VRGMMP01.DLL", true}, std::tuple{L"monochrome", L"vrgmmp01.dll", false},
          std::tuple{L"color", L"other.dll", false}})
    {
        const TestPrinter printer({.driver = {.dependentFiles = {L"q4utilQN.dll", plugIn}}});
        printer.SetText(L"vColor", color);
        EXPECT_EQ(PrintDriver().IsWcsSupported(printer.Handle()), expected) << color << ' ' << plugIn;
        EXPECT_EQ(PrintDriver().IsWcsSupported(printer.Name()), expected) << color << ' ' << plugIn;
    }
}

} // namespace
