#include "environment/print/Printer.h"

#include "SpoolerStandIns.h"
#include "support/Impersonation.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <set>
#include <wtsapi32.h>

using testing::ElementsAre;

namespace
{

constexpr wchar_t kszMissing[] = L"no such printer";

// Follows the handles that the library opens and closes, and refuses all access on request.
struct Handles
{
    std::set<HANDLE> open;
    std::vector<ACCESS_MASK> asked;
    bool refuseAllAccess = false;

    ImportSwap opening = SWAP_IMPORT(OpenPrinterW, [this](wchar_t* name, HANDLE* out, PRINTER_DEFAULTSW* defaults) {
        asked.push_back(defaults ? defaults->DesiredAccess : 0);
        if (defaults && refuseAllAccess)
            return FailWith(ERROR_ACCESS_DENIED);
        return BOOL{::OpenPrinterW(name, out, defaults) && open.insert(*out).second};
    });
    ImportSwap closing = SWAP_IMPORT(ClosePrinter, [this](HANDLE printer) {
        EXPECT_EQ(open.erase(printer), 1u) << "closed a handle that is not the library's";
        ::SetLastError(ERROR_SUCCESS);
        return ::ClosePrinter(printer);
    });
};

TEST(Printer, ClosesExactlyTheHandlesItOwns)
{
    const TestPrinter installed;
    Handles handles;
    HANDLE kept = nullptr;
    {
        Printer printer(installed.Handle());
        EXPECT_FALSE(printer.ClosePrinterHandleIfOwned());
        const HANDLE first = printer.CreateHandle(installed.Handle(), nullptr);
        EXPECT_THROW(printer.CreateAllAccessHandle(first), ExceptionPrinterFailure) << "its own handle";
        EXPECT_THROW(printer.CreateHandle(kszMissing), ExceptionPrinterFailure);
        EXPECT_THROW(printer.CreateHandle(INVALID_HANDLE_VALUE, nullptr), ExceptionPrinterFailure);
        EXPECT_EQ(printer.TryToCreateHandle(kszMissing, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_TRUE(printer.TestWritePermissionToPrinterDataFolder());
        printer.SetPrinterHandle(first, true);
        EXPECT_EQ(printer.GetPrinterHandle(false), first);
        EXPECT_THAT(handles.open, ElementsAre(first));

        kept = printer.CreateAllAccessHandle(installed.Name());
        EXPECT_EQ(printer.GetPrinterHandle(true), kept);
    }
    EXPECT_THAT(handles.open, ElementsAre(kept));

    Printer printer;
    printer.SetPrinterHandle(kept, true);
    EXPECT_TRUE(printer.ClosePrinterHandleIfOwned());
    EXPECT_FALSE(printer.IsValidHandle());
    EXPECT_FALSE(printer.TestWritePermissionToPrinterDataFolder());
    EXPECT_TRUE(printer.GetPrinterInfo(installed.Name(), 2));
    EXPECT_EQ(Printer(kszMissing, false).GetPrinterHandle(false), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(handles.open.empty());
}

TEST(Printer, AsksForTheAccessThatAnOperationNeeds)
{
    const TestPrinter installed;
    Handles handles{.refuseAllAccess = true};
    Printer printer(installed.Name(), true);
    EXPECT_FALSE(printer.IsValidHandle());
    printer.CreateGreatestAccessHandleAllowed(installed.Name());
    EXPECT_THAT(handles.asked, ElementsAre(PRINTER_ALL_ACCESS, PRINTER_ALL_ACCESS, 0));
    EXPECT_THROW(printer.CreateGreatestAccessHandleAllowed(kszMissing), ExceptionPrinterFailure);

    EXPECT_FALSE(printer.SetPrinterInfo(installed.Name(), 0, nullptr, PRINTER_CONTROL_PAUSE));
    EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(printer.SetCrc32PrinterData(installed.Name(), L"value", REG_BINARY, "abc", 3));
    EXPECT_TRUE(printer.SetCrc32PrinterData(L"value", REG_BINARY, "abc", 3));
    EXPECT_TRUE(printer.GetCrc32PrinterData(installed.Name(), L"value"));
}

TEST(Printer, ReadsAndWritesTheSpoolersInformation)
{
    const TestPrinter installed({.name = UniqueName(L"\u30D7/A"), .shareName = L"share", .separatorFile = L"a.sep"});
    Printer printer(installed.Handle());
    EXPECT_EQ(printer.GetPrinterInfoLevel(), 0u);
    CVString text;
    EXPECT_TRUE(printer.GetPrinterName(text) && text == installed.Name()) << text;
    EXPECT_TRUE(printer.GetPrintDriverName(text) && text == installed.Driver().Name()) << text;
    EXPECT_TRUE(printer.GetShareName(text) && text == L"share") << text;
    EXPECT_TRUE(printer.GetPrinterNameInStandardFormForUseAsRegKey(text) && text.Left(3) == L"\u30D7,A") << text;
    EXPECT_TRUE(printer.IsMSSeparatorPageSelected());
    EXPECT_FALSE(printer.IsRemotePrinterConnection() || printer.IsIppPrinter());

    auto* info = static_cast<PRINTER_INFO_2W*>(printer.GetPrinterInfo(2));
    EXPECT_EQ(printer.GetPrinterInfoLevel(), 2u);
    info->pSepFile[0] = 0;
    EXPECT_TRUE(printer.SetPrinterInfo(installed.Name(), 2, reinterpret_cast<BYTE*>(info), 0));
    EXPECT_FALSE(printer.IsMSSeparatorPageSelected());
    EXPECT_TRUE(!Printer().GetPrinterName(text) && text.IsEmpty());

    const auto remote = PretendPrinterName(LR"(\\HTTPS://host\queue)", LR"(\\host)");
    EXPECT_EQ(printer.GetServerName(), LR"(\\host)");
    EXPECT_TRUE(printer.IsRemotePrinterConnection(installed.Name()) && printer.IsIppPrinter());
}

TEST(Printer, ReadsInformationThatGrowsOnceButNotTwice)
{
    const TestPrinter installed;
    Printer printer(installed.Handle());
    int growths = 0;
    CVString port = L"LPT1:";
    const auto growing = SWAP_IMPORT(GetPrinterW, [&](HANDLE handle, DWORD level, BYTE* data, auto... rest) {
        if (data && growths-- > 0)
            installed.SetPort(port += L"longer");
        return ::GetPrinterW(handle, level, data, rest...);
    });

    growths = 1;
    const auto* info = static_cast<PRINTER_INFO_2W*>(printer.GetPrinterInfo(2));
    EXPECT_EQ(::GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(info && port == info->pPortName);

    growths = 2;
    EXPECT_EQ(printer.GetPrinterInfo(2), nullptr);
    EXPECT_EQ(::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(printer.GetPrinterInfoLevel(), Printer::kdwNone);
}

TEST(Printer, MakesLevels5And9FromLevel2)
{
    const TestPrinter installed(
        {.attributes = PRINTER_ATTRIBUTE_QUEUED, .driver = {.configModule = FixturePath(L"twotrays.dll")}});
    Printer printer(installed.Handle());
    bool refuseRead = false;
    const auto old = SWAP_IMPORT(GetPrinterW, [&](HANDLE handle, DWORD level, BYTE* data, auto... rest) {
        if (level != 2)
            return FailWith(level == 5 ? ERROR_INVALID_LEVEL : ERROR_NOT_SUPPORTED);
        return data && refuseRead ? FailWith(ERROR_ACCESS_DENIED) : ::GetPrinterW(handle, level, data, rest...);
    });

    const auto* info = static_cast<PRINTER_INFO_5W*>(printer.GetPrinterInfo(5));
    ASSERT_TRUE(info);
    EXPECT_EQ(installed.Name(), info->pPrinterName);
    EXPECT_STREQ(info->pPortName, L"LPT1:");
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_QUEUED);
    EXPECT_EQ(info->DeviceNotSelectedTimeout | info->TransmissionRetryTimeout, 0u);
    EXPECT_EQ(printer.GetPrinterInfoLevel(), 5u);
    EXPECT_EQ(Printer::GetRawUserDefaultDevmode(installed.Handle()).size(), sizeof(DEVMODEW) + 4);

    refuseRead = true;
    EXPECT_EQ(printer.GetPrinterInfo(5), nullptr);
    EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
}

// A server that answers only a thread with a token, and notes for each call whether it had one.
struct InternetPrinter : testing::Test
{
    BOOL Admit()
    {
        calls.push_back(ThreadTokenId() != 0);
        return calls.back() && admitsUsers ? TRUE : FailWith(refusal);
    }

    TestPrinter installed;
    Printer printer{installed.Handle()};
    CVString name = LR"(\\Http://host\queue)";
    bool admitsUsers = true;
    DWORD refusal = ERROR_LOGON_FAILURE;
    std::vector<bool> calls;

    ImportSwap user = SWAP_IMPORT(WTSQueryUserToken, [](ULONG, HANDLE* token) {
        *token = MakeClientToken().Release();
        return TRUE;
    });
    ImportSwap reading = SWAP_IMPORT(GetPrinterW, [this](HANDLE handle, DWORD level, BYTE* data, auto... rest) {
        return (level == 4 || data || Admit()) &&
               GetPrinterNamed(name.GetBuffer(), nullptr, handle, level, data, rest...);
    });
    ImportSwap writing = SWAP_IMPORT(SetPrinterW, [this](HANDLE, DWORD, BYTE* info, DWORD) {
        if (info)
        {
            EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_2W*>(info)->pPortName, L"LPT1:");
        }
        return Admit();
    });
};

TEST_F(InternetPrinter, IsAskedOnceMoreAsTheLoggedInUser)
{
    auto* info = static_cast<BYTE*>(printer.GetPrinterInfo(2));
    ASSERT_TRUE(info);
    EXPECT_TRUE(printer.SetPrinterInfo(2, info, 0));
    EXPECT_THAT(calls, ElementsAre(false, true, false, true));
    EXPECT_EQ(ThreadTokenId(), 0u);

    // Without a user's token the repeated call is refused too, and must not start another.
    calls.clear();
    const auto nobody = SWAP_IMPORT(WTSQueryUserToken, [](ULONG, HANDLE*) { return FALSE; });
    EXPECT_FALSE(printer.GetPrinterInfo(2) || printer.SetPrinterInfo(0, nullptr, 0));
    EXPECT_EQ(::GetLastError(), refusal);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(InternetPrinter, IsAskedAgainOnlyWhenThatCanHelp)
{
    const auto expectNoRetry = [&](const char* why) {
        calls.clear();
        EXPECT_FALSE(printer.GetPrinterInfo(2));
        EXPECT_EQ(::GetLastError(), refusal) << why;
        EXPECT_FALSE(printer.SetPrinterInfo(0, nullptr, 0));
        EXPECT_EQ(::GetLastError(), refusal) << why;
        EXPECT_EQ(calls.size(), 2u) << why;
    };

    refusal = ERROR_IO_PENDING;
    EXPECT_FALSE(printer.SetPrinterInfo(0, nullptr, 0));
    EXPECT_EQ(calls.size(), 1u) << "the write is under way";

    refusal = ERROR_LOGON_FAILURE;
    admitsUsers = false;
    {
        const ImpersonatedClient client;
        expectNoRetry("the thread has a token");
    }
    name = L"http: local";
    expectNoRetry("an ordinary printer");
}

TEST(Printer, RemembersAPortUntilToldOfAChange)
{
    const TestPrinter installed;
    const TestPrinter other({.port = L"FILE:"});
    const auto portOf = [](const TestPrinter& printer) {
        CVString port;
        EXPECT_TRUE(Printer(printer.Handle()).GetPrinterPort(port));
        return port;
    };

    EXPECT_EQ(portOf(installed), L"LPT1:");
    installed.SetPort(L"LPT2:");
    EXPECT_EQ(portOf(installed), L"LPT1:");
    EXPECT_TRUE(Printer(installed.Handle()).UpdatePortCacheAsPortChanged());
    EXPECT_EQ(portOf(installed), L"LPT2:");
    EXPECT_FALSE(Printer().UpdatePortCacheAsPortChanged());

    const auto nameless = RefusePrinterName();
    EXPECT_TRUE(Printer(installed.Handle()).UpdatePortCacheAsPortChanged());
    EXPECT_EQ(portOf(installed), L"LPT2:");
    EXPECT_EQ(portOf(other), L"FILE:");
}

TEST(Printer, CopiesADefaultDevmodeOnlyWhenItFitsItsRecord)
{
    const TestPrinter installed({.driver = {.configModule = FixturePath(L"twotrays.dll")}});
    const auto expectTheDrivers = [](const ByteBuffer& devmode) {
        ASSERT_EQ(devmode.size(), sizeof(DEVMODEW) + 4);
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(devmode.data())->dmCopies, 3);
        EXPECT_EQ(ByteBuffer(devmode.end() - 4, devmode.end()), Bytes("priv"));
    };
    expectTheDrivers(Printer::GetRawSystemDefaultDevmode(installed.Handle()));
    EXPECT_THROW(Printer::GetRawUserDefaultDevmode(nullptr), ExceptionPrinterFailure);

    std::function<void(DEVMODEW*&, DWORD level)> change;
    const auto changing = SWAP_IMPORT(GetPrinterW, [&](HANDLE handle, DWORD level, BYTE* data, auto... rest) {
        const BOOL read = ::GetPrinterW(handle, level, data, rest...);
        if (read)
            change(reinterpret_cast<PRINTER_INFO_8W*>(data)->pDevMode, level);
        return read;
    });
    change = [](DEVMODEW*& devmode, DWORD level) { devmode = level == 9 ? nullptr : devmode; };
    expectTheDrivers(Printer::GetRawUserDefaultDevmode(installed.Handle()));

    for (const auto& damage : std::initializer_list<decltype(change)>{
             [](DEVMODEW*&devmode, DWORD) { devmode->dmDriverExtra += 8; },
             [](DEVMODEW*&devmode, DWORD) { devmode->dmSize = devmode->dmDriverExtra = 0; },
             [](DEVMODEW*&devmode, DWORD) { ++devmode; },
         })
    {
        change = damage;
        EXPECT_THROW(Printer::GetRawSystemDefaultDevmode(installed.Handle()), ExceptionPrinterFailure);
        EXPECT_THROW(Printer::GetRawUserDefaultDevmode(installed.Handle()), ExceptionPrinterFailure);
    }
}

TEST(Printer, ListsTheDriversTrays)
{
    const TestPrinter installed({.driver = {.configModule = FixturePath(L"twotrays.dll")}});
    std::vector<unsigned short> bins;
    ByteBuffer names;
    ASSERT_EQ(Printer().GetSupportedTrays(installed.Name(), bins, names), 2u);
    EXPECT_THAT(bins, ElementsAre(DMBIN_UPPER, DMBIN_MANUAL));
    ASSERT_EQ(names.size(), 96u);
    EXPECT_STREQ(reinterpret_cast<wchar_t*>(&names[48]), L"Manual");
    EXPECT_EQ(Printer().GetSupportedTrays(kszMissing, bins, names), 0u);

    CVString asked;
    const auto failing = SWAP_IMPORT(DeviceCapabilitiesW, [&](LPCWSTR name, LPCWSTR, WORD, wchar_t* out, auto) {
        asked = name;
        return out ? -1 : 2;
    });
    Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(installed.Handle(), nullptr);
    EXPECT_EQ(asked, installed.Name());
    EXPECT_EQ(Printer().GetSupportedTrays(installed.Name(), bins, names), 0u);
}

TEST(Printer, EnumeratesPrintersAndCountsADriversUsers)
{
    const TestDriver shared({.name = L"Shared"});
    ByteBuffer records = Bytes("old");
    EXPECT_FALSE(Printer::EnumeratePrinters(PRINTER_ENUM_LOCAL, 2, records, nullptr));
    EXPECT_EQ(records, Bytes("old"));
    EXPECT_EQ(Printer::EnumLocalPrinters(records), 0);

    const TestPrinter first({.name = UniqueName(L"a"), .sharedDriver = &shared});
    const TestPrinter second({.sharedDriver = &shared});
    const TestPrinter third;
    ASSERT_EQ(Printer::EnumLocalAndNetworkPrinters(records), 3);
    EXPECT_EQ(first.Name(), reinterpret_cast<PRINTER_INFO_4W*>(records.data())->pPrinterName);
    EXPECT_TRUE(Printer::IsPrintDriverInstalledMultipleTimes(L"Shared"));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(L"shared"));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(third.Driver().Name()));

    DWORD count = 7;
    EXPECT_FALSE(Printer::EnumeratePrinters(PRINTER_ENUM_LOCAL, 77, records, &count));
    EXPECT_TRUE(count == 0 && records.empty());
}

TEST(Printer, AcceptsOnlyWellFormedIdentityValues)
{
    const TestPrinter installed;
    const Printer printer(installed.Handle());
    EXPECT_EQ(printer.GetPrinterModelVersion(), 1u);

    const CVString fillsBuffer(L'm', 100);
    const struct
    {
        CVString stored, product, model;
        DWORD version;
    } cases[] = {
        {L"0", L"", L"", 1},
        {L"7", L"", L"", 7},
        {L"12", L"", L"12", 12},
        {L"abc", L"abc", L"abc", 1},
        {L"KQ07", L"KQ07", L"KQ07", 1},
        {L"kq07", L"kq07", L"kq07", 1},
        {L"12345", L"", L"12345", 12345},
        {fillsBuffer, L"", fillsBuffer, 1},
        {L'2' + fillsBuffer, L"", L"", 1},
    };
    for (const auto& [stored, product, model, version] : cases)
    {
        for (const wchar_t* value : {L"vProdUID", L"vModelId", L"vModelVersion"})
            installed.SetData(value, ByteBuffer(stored));
        EXPECT_EQ(printer.GetPrinterProductUniqueIdFromIniFile(), product);
        EXPECT_EQ(printer.IsVorlaPeregrixDriver(), stored == L"KQ07");
        EXPECT_EQ(printer.GetPrinterModelIdFromIniFile(), model);
        EXPECT_EQ(printer.GetPrinterModelVersion(), version) << stored;
    }
}

TEST(Printer, RepublishesAPublishedPrinterForAnAdministrator)
{
    const TestPrinter installed;
    DWORD action = DSPRINT_UNPUBLISH;
    DWORD refusedLevel = 0;
    std::vector<DWORD> written;
    wchar_t guid[] = L"{guid}";
    const auto reading = SWAP_IMPORT(GetPrinterW, [&](HANDLE handle, DWORD level, BYTE* data, auto... rest) {
        const BOOL read = ::GetPrinterW(handle, level, data, rest...);
        if (read && level == 7)
            *reinterpret_cast<PRINTER_INFO_7W*>(data) = {guid, action};
        return read;
    });
    const auto writing = SWAP_IMPORT(SetPrinterW, [&](HANDLE, DWORD level, BYTE* data, DWORD) {
        const auto* entry = reinterpret_cast<PRINTER_INFO_7W*>(data);
        EXPECT_TRUE(level != 7 || (entry->dwAction == DSPRINT_UPDATE && !entry->pszObjectGUID));
        written.push_back(level);
        return level != refusedLevel;
    });

    Printer printer(installed.Handle());
    EXPECT_TRUE(printer.RepublishInformation());
    action = DSPRINT_PUBLISH;
    EXPECT_TRUE(printer.RepublishInformation(installed.Name()));
    for (const DWORD level : {5, 7})
    {
        refusedLevel = level;
        EXPECT_FALSE(printer.RepublishInformation());
    }
    EXPECT_THAT(written, ElementsAre(5, 5, 7, 5, 5, 7));

    refusedLevel = 0;
    const ImpersonatedClient noAdministrator;
    EXPECT_FALSE(printer.RepublishInformation() || printer.RepublishInformation(installed.Name()));
}

} // namespace
