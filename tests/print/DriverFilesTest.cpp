#include "environment/print/PrintDriver.h"

#include "SpoolerStandIns.h"
#include "support/Files.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

using Type = PrintDriver::FileType;

namespace
{

CVString Lower(CVString text)
{
    text.MakeLower();
    return text;
}

TEST(DriverFiles, AreNamedByTypeInTheDriversFolder)
{
    const TestPrinter printer(
        {.driver = {.configFile = L"Config.dll",
                    .dataFile = L"XKQ07abc.GPD",
                    .dependentFiles = {L"Help.ini", L"Q4WFWUQN.DLL", L"q4wftuQN.dll", L"setup.CFG", L"more.ini"}}});
    const CVString folder = printer.Driver().Folder() + L'\\';
    const std::pair<int, CVString> kaoCases[] = {
        {0, folder + L"XKQ07abc.GPD"},
        {1, folder + L"q4rpclQN.dll"},
        {2, folder + L"q4rpsQN.dll"},
        {3, folder + L"q4rpclQN.dll"},
        {4, folder + L"q4rrasQN.dll"},
        {5, folder + L"q4upQN.dll"},
        {6, folder + L"q4coreQN.dll"},
        {7, folder + L"q4guiQN.dll"},
        {8, Lower(folder + L"Q4WFWUQN.DLL")},
        {9, folder + L"q4wftuQN.dll"},
        {10, folder + L"q4wfwuQN.dll"},
        {11, folder + L"q4wmrkQN.dll"},
        {12, folder + L"q4comsQN.dll"},
        {13, folder + L"q4bidiQN.dll"},
        {14, folder + L"q4splQN.exe"},
        {15, folder + L"q4jobtQN.exe"},
        {16, folder + L"q9pp.dll"},
        {17, folder + L"q9print.dll"},
        {18, folder + L"q4fsu02.exe"},
        {19, folder + L"q4fpbQN.exe"},
        {20, folder + L"q4fpd02.dll"},
        {21, folder + L"q4fsu01.exe"},
        {22, folder + L"q4fpb01.exe"},
        {23, Lower(folder + L"Help.ini")},
        {24, Lower(folder + L"setup.CFG")},
        {25, Lower(folder + L"XKQ07abc.bud")},
        {26, folder + L"q4_KQ07.dll"},
        {27, folder + L"q4KQ07QN.cab"},
        {28, L""},
        {29, folder + L"q4DTDQN.cab"},
        {30, folder + L"q4JARQN.cab"},
        {31, L".;q4ippstk.jar;q4ippask.jar;q4ippops.jar;q4ippdat.jar;q4ipputl.jar com.vorla.ipp.util.IppUtilityClient"},
        {32, folder + L"Config.dll"},
        {33, folder + L"q4xxpsQN.exe"},
        {34, L""},
        {-1, L""},
    };
    PrintDriver driver;
    for (const auto& [type, expected] : kaoCases)
        EXPECT_EQ(driver.GetDriverFiles(printer.Handle(), Type(type), {}), expected) << type;
    EXPECT_EQ(driver.GetDriverFiles(printer.Name(), PrintDriver::FT_ProductResources, L"AB"), folder + L"q4_AB.dll");
    EXPECT_EQ(driver.GetDriverFiles(printer.Handle(), PrintDriver::FT_ProductCabinet, L"AB"), folder + L"q4ABQN.cab");

    for (const auto& [kind, cabinet] :
         {std::pair{L"qz", L"q4ftxtQN.cab"}, std::pair{L"D", L"q4dtxtQN.cab"}, std::pair{L"s", L"q4stxtQN.cab"},
          std::pair{L"V", L"q4txtQN.cab"}, std::pair{L"X", L""}})
    {
        printer.SetText(L"vResDll", kind);
        EXPECT_EQ(driver.GetDriverFiles(printer.Handle(), PrintDriver::FT_LanguageCabinet, {}),
                  *cabinet ? folder + cabinet : CVString())
            << kind;
    }

    Thrown<ExceptionPrintDriverFailure>([&] { driver.GetDriverFiles(INVALID_HANDLE_VALUE, Type(34), {}); });
    Thrown<ExceptionPrinterFailure>([&] { driver.GetDriverFiles(L"no such printer", Type(1), {}); });
}

TEST(DriverFiles, SwapTheExtensionOfTheDataFileForTheBinaryOne)
{
    for (const auto& [dataFile, binary, product] :
         {std::tuple{L"A.PPD", L"a.bpd", L""}, std::tuple{L"model.p3p", L"model.bpd", L"o"},
          std::tuple{L"data.ppd.gpd", L"data.ppd.bud", L""}, std::tuple{L"Plain.xml", L"plain.xml", L"l"},
          std::tuple{L"noextension", L"noextension", L""}})
    {
        const TestPrinter printer({.driver = {.dataFile = dataFile}});
        PrintDriver driver;
        const CVString folder = printer.Driver().Folder() + L'\\';
        EXPECT_EQ(driver.GetDriverFiles(printer.Handle(), PrintDriver::FT_BinaryDataFile, {}), Lower(folder + binary));
        EXPECT_EQ(driver.GetDriverFiles(printer.Handle(), PrintDriver::FT_ProductResources, {}),
                  folder + L"q4_" + product + L".dll")
            << dataFile;
    }
}

TEST(DriverFiles, GiveTheProductCabinetsNameAndTime)
{
    const TestPrinter printer({.driver = {.dataFile = L"XKQ07abc.gpd"}});
    PrintDriver driver;
    CVString name;
    FILETIME time{1, 1};
    EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, &time));
    EXPECT_EQ(name, L"q4KQ07QN.cab");
    EXPECT_TRUE(time.dwLowDateTime == 0 && time.dwHighDateTime == 0);
    EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, nullptr));
    EXPECT_FALSE(driver.GetProductDataCabFileNameAndFileTime(nullptr, name, &time));

    const CVString cabinet = printer.Driver().PathOf(L"q4KQ07QN.cab");
    WriteBytes(cabinet, Bytes("MSCF"));
    for (const FILETIME written : {FILETIME{0x12345678, 0x01D00000}, FILETIME{0, 0x01D00000}})
    {
        const win32::UniqueHandle file(
            ::CreateFileW(cabinet, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &written));
        EXPECT_TRUE(driver.GetProductDataCabFileNameAndFileTime(printer.Handle(), name, &time));
        EXPECT_EQ(time.dwHighDateTime, written.dwHighDateTime);
        EXPECT_EQ(time.dwLowDateTime, written.dwLowDateTime ? written.dwLowDateTime : 1u);
    }
}

TEST(DriverFiles, AreInstalledThroughThePrinterUserInterface)
{
    static std::vector<CVString> s_vcsCommands;
    using Entry = DWORD WINAPI(HWND, HINSTANCE, const wchar_t*, UINT);
    static Entry* const s_pEntry = [](HWND, HINSTANCE, const wchar_t* command, UINT show) -> DWORD {
        EXPECT_EQ(show, UINT(SW_SHOW));
        s_vcsCommands.push_back(command);
        return s_vcsCommands.size() == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    };
    const auto entry = SWAP_IMPORT(GetProcAddress, [](HMODULE module, const char* name) {
        return std::string_view(name) == "PrintUIEntryW"
                   ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(s_pEntry))
                   : ::GetProcAddress(module, name);
    });

    // The system of the tests is a 64-bit Windows 7.
    EXPECT_TRUE(PrintDriver::AddPrintDriver(L"model.inf", L"Model 1", L"C:\\drivers"));
    EXPECT_FALSE(PrintDriver::AddPrintDriver(L"model.inf", L"Model 2", L"C:\\drivers"));
    EXPECT_FALSE(PrintDriver::AddPrintDriver(L"model.inf", L"Model\" /q /x \"", L"C:\\drivers"));
    EXPECT_THAT(s_vcsCommands, testing::ElementsAre(LR"(/ia /m "Model 1" /h "x64" /f "C:\drivers\model.inf")",
                                                    LR"(/ia /m "Model 2" /h "x64" /f "C:\drivers\model.inf")"));
}

} // namespace
