#include "environment/print/Printer.h"
#include "SpoolerStandIns.h"
#include "support/ImportSwap.h"
#include "support/TestPrinter.h"

#include <cfgmgr32.h>
#include <newdev.h>
#include <span>

namespace
{

struct Listed
{
    CVString name;
    CVString shareName;
    DWORD attributes;
};

// This machine's printers, as the spooler lists them.
std::vector<Listed> RawPrinters()
{
    DWORD needed = 0;
    DWORD count = 0;
    ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    ByteBuffer bytes;
    bytes.assign(needed, 0);
    EXPECT_TRUE(::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, bytes.data(), needed, &needed, &count));
    std::vector<Listed> printers;
    for (const PRINTER_INFO_2W& info : std::span(reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data()), count))
        printers.push_back({info.pPrinterName, info.pShareName ? info.pShareName : L"", info.Attributes});
    return printers;
}

std::optional<Listed> RawPrinter(const CVString& name)
{
    for (const Listed& printer : RawPrinters())
        if (printer.name == name)
            return printer;
    return std::nullopt;
}

// Deletes the printers of those names, which a test made through the library, when it ends.
class Added
{
public:
    Added(std::initializer_list<CVString> names) : m_vNames(names) {}
    ~Added()
    {
        for (const CVString& name : m_vNames)
        {
            PRINTER_DEFAULTSW defaults{.DesiredAccess = PRINTER_ALL_ACCESS};
            HANDLE printer = nullptr;
            if (::OpenPrinterW(name.GetLpwstrForReadingOnly(), &printer, &defaults))
            {
                ::DeletePrinter(printer);
                ::ClosePrinter(printer);
            }
        }
    }

private:
    std::vector<CVString> m_vNames;
};

// The names that the library makes the default printer.
struct DefaultPrinters
{
    std::vector<CVString> names;
    ImportSwap swap = SWAP_IMPORT(SetDefaultPrinterW, [this](const wchar_t* name) {
        names.push_back(name);
        return TRUE;
    });
};

// The command lines that reach the system's printer user interface, which answers as given.
std::vector<CVString> s_vPrintUiCommands;
DWORD s_dwPrintUiAnswer = ERROR_SUCCESS;

DWORD WINAPI RecordPrintUi(HWND, HINSTANCE, const wchar_t* commandLine, UINT)
{
    s_vPrintUiCommands.push_back(commandLine);
    return s_dwPrintUiAnswer;
}

ImportSwap RecordPrintUiCommands()
{
    s_vPrintUiCommands.clear();
    return SWAP_IMPORT(GetProcAddress, [](HMODULE module, const char* name) {
        return strcmp(name, "PrintUIEntryW") == 0
                   ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordPrintUi))
                   : ::GetProcAddress(module, name);
    });
}

ImportSwap PrinterOfAnotherMachine()
{
    return SWAP_IMPORT(GetPrinterW, [](HANDLE printer, DWORD level, BYTE* data, DWORD size, DWORD* needed) {
        static wchar_t s_szServer[] = L"\\\\server";
        if (!::GetPrinterW(printer, level, data, size, needed))
            return FALSE;
        if (level == 2)
            reinterpret_cast<PRINTER_INFO_2W*>(data)->pServerName = s_szServer;
        return TRUE;
    });
}

} // namespace

TEST(PrinterInstallation, AddsAQueueUnderAFreeName)
{
    const TestDriver driver;
    const CVString office = UniqueName(L"Office");
    const Added added{office, office + L"-2", office + L"-3"};
    DefaultPrinters defaults;

    std::vector<CVString> names;
    for (const bool share : {false, true, false})
    {
        Printer printer;
        CVString name = office;
        EXPECT_EQ(printer.AddLocalPrinter(name, driver.Name(), L"LPT1:", share, share),
                  Printer::PSFE_PRINTER_HANDLE_HELD);
        EXPECT_TRUE(printer.IsValidHandle());
        names.push_back(name);
    }
    EXPECT_THAT(names, testing::ElementsAre(office, office + L"-2", office + L"-3"));
    EXPECT_THAT(defaults.names, testing::ElementsAre(office + L"-2"));

    const auto plain = RawPrinter(office);
    const auto shared = RawPrinter(office + L"-2");
    ASSERT_TRUE(plain && shared && RawPrinter(office + L"-3"));
    EXPECT_EQ(plain->attributes & ~PRINTER_ATTRIBUTE_DEFAULT, 0x240U);
    EXPECT_EQ(shared->attributes & ~PRINTER_ATTRIBUTE_DEFAULT, 0x248U);
    EXPECT_EQ(shared->shareName, office + L"-2");

    Printer reader;
    CVString processor;
    ASSERT_TRUE(reader.GetPrintProcessorName(office, processor));
    EXPECT_EQ(processor, L"WinPrint");
}

TEST(PrinterInstallation, AFailedAddHoldsNoPrinter)
{
    const TestPrinter earlier;
    Printer printer(earlier.Handle());
    CVString name = UniqueName(L"Nowhere");
    EXPECT_EQ(printer.AddLocalPrinter(name, L"no such driver", L"LPT1:", false, false), Printer::PSFE_NO_PRINTER);
    EXPECT_FALSE(RawPrinter(name));
}

TEST(PrinterInstallation, AUsbPrinterOfTheDriverLendsItsPort)
{
    const TestDriver driver;
    const TestPrinter usb({.port = L"USB001", .sharedDriver = &driver});
    const TestPrinter other({.port = L"USB002", .driver = {.name = UniqueName(L"other")}});
    const CVString name = UniqueName(L"Second");
    const Added added{name};
    const auto printUi = RecordPrintUiCommands();

    Printer printer;
    EXPECT_EQ(printer.AddUSBPrinter(name, driver.Name().Left(8), L"C:\\drivers\\model.inf", driver.Name(), L"id", false,
                                    false),
              Printer::PSFE_PRINTER_HANDLE_HELD);
    CVString port;
    Printer(printer.GetPrinterHandle()).GetPrinterPort(port);
    EXPECT_EQ(port, L"USB001");
    ASSERT_EQ(s_vPrintUiCommands.size(), 1U);
    EXPECT_GE(s_vPrintUiCommands[0].Find(LR"(/f "C:\drivers\model.inf")"), 0) << s_vPrintUiCommands[0];

    // Without the driver there is no queue.
    s_dwPrintUiAnswer = ERROR_ACCESS_DENIED;
    CVString third = UniqueName(L"Third");
    EXPECT_EQ(printer.AddUSBPrinter(third, driver.Name(), L"C:\\model.inf", driver.Name(), L"id", false, false),
              Printer::PSFE_NO_PRINTER);
    s_dwPrintUiAnswer = ERROR_SUCCESS;
    EXPECT_FALSE(RawPrinter(third));
}

// Plug and Play as a stand-in: the first update finds no device, until the devices are enumerated again; the next
// adds a queue of that name, unless the name is empty.
class PlugAndPlay
{
public:
    PlugAndPlay(const CVString& driver, const CVString& queue) : m_csDriver(driver), m_csQueue(queue) {}

    std::vector<CVString> steps;

private:
    BOOL Update(const wchar_t* hardwareId, const wchar_t* inf, DWORD flags)
    {
        steps.push_back(CVString::FormatString(L"update %s %s %lu", hardwareId, inf, flags));
        if (!m_bEnumerated)
            return FailWith(ERROR_NO_SUCH_DEVINST);
        if (m_csQueue.IsEmpty())
            return TRUE;
        wchar_t port[] = L"USB009";
        wchar_t processor[] = L"WinPrint";
        wchar_t dataType[] = L"RAW";
        PRINTER_INFO_2W info{.pPrinterName = m_csQueue.GetBuffer(),
                             .pPortName = port,
                             .pDriverName = m_csDriver.GetBuffer(),
                             .pPrintProcessor = processor,
                             .pDatatype = dataType};
        const HANDLE added = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        return added && ::ClosePrinter(added);
    }

    CVString m_csDriver;
    CVString m_csQueue;
    bool m_bEnumerated = false;
    const HMACHINE m_hMachine = reinterpret_cast<HMACHINE>(0x51);
    static constexpr DEVINST kdwRoot = 7;

    ImportSwap m_oConnect = SWAP_IMPORT(CM_Connect_MachineW, [this](const wchar_t* machine, HMACHINE* handle) {
        steps.push_back(machine ? L"connect elsewhere" : L"connect");
        *handle = m_hMachine;
        return CR_SUCCESS;
    });
    ImportSwap m_oLocate = SWAP_IMPORT(CM_Locate_DevNode_ExW, [this](DEVINST* root, DEVINSTID_W id, ULONG, HMACHINE) {
        steps.push_back(id ? L"locate a device" : L"locate the root");
        *root = kdwRoot;
        return CR_SUCCESS;
    });
    ImportSwap m_oReenumerate = SWAP_IMPORT(CM_Reenumerate_DevNode_Ex, [this](DEVINST root, ULONG, HMACHINE machine) {
        m_bEnumerated = root == kdwRoot && machine == m_hMachine;
        steps.push_back(L"enumerate");
        return CR_SUCCESS;
    });
    ImportSwap m_oDisconnect = SWAP_IMPORT(CM_Disconnect_Machine, [this](HMACHINE machine) {
        steps.push_back(machine == m_hMachine ? L"disconnect" : L"disconnect another");
        return CR_SUCCESS;
    });
    ImportSwap m_oUpdate =
        SWAP_IMPORT(UpdateDriverForPlugAndPlayDevicesW, [this](HWND, const wchar_t* id, const wchar_t* inf, DWORD flags,
                                                               BOOL*) { return Update(id, inf, flags); });
};

TEST(PrinterInstallation, PlugAndPlayFindsTheDeviceAgainAndTheQueueItMade)
{
    const TestDriver driver;
    const TestPrinter earlier;
    const CVString made = UniqueName(L"Made by Plug and Play");
    const Added added{made};
    DefaultPrinters defaults;
    PlugAndPlay plugAndPlay(driver.Name(), made);

    Printer printer(earlier.Handle());
    EXPECT_EQ(printer.AddUSBPrinter(L"Wanted", L"no such fragment", L"C:\\inf\\model.inf", driver.Name(), L"VID_1",
                                    true, true),
              Printer::PSFE_PRINTER_HANDLE_HELD);
    EXPECT_THAT(plugAndPlay.steps,
                testing::ElementsAre(L"update USBPRINT\\VID_1 C:\\inf\\model.inf 1", L"connect", L"locate the root",
                                     L"enumerate", L"disconnect", L"update USBPRINT\\VID_1 C:\\inf\\model.inf 1"));
    CVString name;
    ASSERT_TRUE(printer.GetPrinterName(name));
    EXPECT_EQ(name, made);
    const auto queue = RawPrinter(made);
    ASSERT_TRUE(queue);
    EXPECT_TRUE(queue->attributes & PRINTER_ATTRIBUTE_SHARED);
    EXPECT_EQ(queue->shareName, made);
    EXPECT_THAT(defaults.names, testing::ElementsAre(made));
}

TEST(PrinterInstallation, PlugAndPlayWithoutANewQueue)
{
    const TestDriver driver;
    const TestPrinter earlier;
    PlugAndPlay plugAndPlay(driver.Name(), L"");
    Printer printer(earlier.Handle());
    EXPECT_EQ(printer.AddUSBPrinter(L"Wanted", L"x", L"C:\\model.inf", driver.Name(), L"VID_1", false, false),
              Printer::PSFE_INSTALLED_WITHOUT_QUEUE);

    // A failure of another kind is not tried again, and the borrowed handle is no success.
    const auto refused =
        SWAP_IMPORT(UpdateDriverForPlugAndPlayDevicesW, [](auto...) { return FailWith(ERROR_ACCESS_DENIED); });
    EXPECT_EQ(printer.AddUSBPrinter(L"Wanted", L"x", L"C:\\model.inf", driver.Name(), L"VID_1", false, false),
              Printer::PSFE_NO_PRINTER);
}

TEST(PrinterInstallation, TheTestPageNamesThePrinterAndNoQuoteGetsThrough)
{
    const auto printUi = RecordPrintUiCommands();
    const TestPrinter plain;
    Printer printer(plain.Handle());
    EXPECT_TRUE(printer.PrintTestPage());
    EXPECT_THAT(s_vPrintUiCommands, testing::ElementsAre(L"/n \"" + plain.Name() + L"\" /k /q"));

    const auto quoted = PretendPrinterName(L"Lab\" /Xs /n \"Other");
    EXPECT_FALSE(printer.PrintTestPage());
    EXPECT_EQ(s_vPrintUiCommands.size(), 1U);
}

TEST(PrinterSharing, SharesUnderAFreeNameAndUnsharesForGood)
{
    const CVString lab = UniqueName(L"Lab");
    const TestPrinter other({.shareName = lab, .attributes = PRINTER_ATTRIBUTE_SHARED});
    const TestPrinter target({.name = lab});

    // Another printer's share name counts as well.
    const TestPrinter alone;
    EXPECT_FALSE(Printer(alone.Handle()).IsPrinterShared());
    Printer printer(target.Handle());
    EXPECT_TRUE(printer.IsPrinterShared());
    CVString name;
    ASSERT_TRUE(printer.SharePrinter(name));
    EXPECT_EQ(name, lab);
    EXPECT_EQ(RawPrinter(lab)->shareName, lab + L"-2");
    EXPECT_TRUE(RawPrinter(lab)->attributes & PRINTER_ATTRIBUTE_SHARED);
    EXPECT_TRUE(printer.IsPrinterShared());

    // The handle given is the one whose printer is asked and changed.
    Printer holdsOther(other.Handle());
    EXPECT_TRUE(holdsOther.IsPrinterShared(target.Handle()));
    EXPECT_FALSE(holdsOther.IsPrinterShared(alone.Handle()));
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(holdsOther.UnSharePrinter(target.Handle())) << round;
        EXPECT_FALSE(RawPrinter(lab)->attributes & PRINTER_ATTRIBUTE_SHARED) << round;
    }
    EXPECT_TRUE(RawPrinter(other.Name())->attributes & PRINTER_ATTRIBUTE_SHARED);
    CVString held;
    ASSERT_TRUE(holdsOther.GetPrinterName(held));
    EXPECT_EQ(held, lab);

    Printer byName;
    EXPECT_FALSE(byName.SharePrinter(L" ", name));
    ASSERT_TRUE(byName.SharePrinter(lab, name));
    EXPECT_EQ(RawPrinter(lab)->shareName, lab + L"-2");
}

TEST(PrinterPrintProcessor, ReadsComparesAndChangesIt)
{
    const TestPrinter plain({.printProcessor = L"winprint"});
    Printer printer(plain.Handle());
    EXPECT_TRUE(printer.IsUsingWinPrintPrintProcessor(plain.Handle()));
    EXPECT_TRUE(printer.IsPrintProcessorInstalled(L"WINPRINT", plain.Handle()));
    EXPECT_FALSE(printer.IsUsingMs_XpsPrintProcessor(plain.Handle()));
    EXPECT_FALSE(printer.IsUsingVorlaCorvaltPrintProcessor(plain.Handle()));
    EXPECT_TRUE(Printer::IsPrintProcessorInstalled(L"WinPrint"));
    EXPECT_FALSE(Printer::IsPrintProcessorInstalled(L"VorlaV5Print"));

    // A handle that may not change the printer gives way to one that may.
    std::vector<HANDLE> writers;
    {
        const auto refused = SWAP_IMPORT(SetPrinterW, [&](HANDLE handle, DWORD level, BYTE* info, DWORD command) {
            writers.push_back(handle);
            return writers.size() == 1 ? FailWith(ERROR_ACCESS_DENIED) : ::SetPrinterW(handle, level, info, command);
        });
        EXPECT_TRUE(printer.SetPrintProcessorName(L"WinPrint"));
    }
    EXPECT_EQ(writers.size(), 2U);
    EXPECT_NE(writers.back(), plain.Handle());
    CVString name;
    ASSERT_TRUE(printer.GetPrintProcessorName(plain.Name(), name));
    EXPECT_EQ(name, L"WinPrint");
    EXPECT_TRUE(printer.IsUsingWinPrintPrintProcessor(plain.Handle()));

    // Another machine's printer is left alone.
    const auto remote = PrinterOfAnotherMachine();
    writers.clear();
    const auto counted = SWAP_IMPORT(SetPrinterW, [&](HANDLE handle, auto...) {
        writers.push_back(handle);
        return TRUE;
    });
    EXPECT_FALSE(printer.SetPrintProcessorName(plain.Name(), L"MS_XPS"));
    EXPECT_TRUE(writers.empty());
    EXPECT_FALSE(printer.GetPrintProcessorName(L"no such printer", name));
    EXPECT_TRUE(name.IsEmpty());
}
