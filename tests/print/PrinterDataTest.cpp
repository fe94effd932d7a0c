#include "environment/print/Printer.h"
#include "SpoolerStandIns.h"
#include "support/Impersonation.h"
#include "support/Registry.h"
#include "support/Sweep.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

using testing::ElementsAre;

namespace
{

constexpr const wchar_t* kszKey = TestPrinter::kszDriverData;

struct PrinterData : testing::Test
{
    // Short names for the exported forms.
    auto Get(auto&&... arguments)
    {
        return printer.Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
            arguments...);
    }

    auto GetEx(auto&&... arguments)
    {
        return printer
            .Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                arguments...);
    }

    auto Set(auto&&... arguments)
    {
        return printer.Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
            arguments...);
    }

    auto SetEx(auto&&... arguments)
    {
        return printer
            .Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                arguments...);
    }

    auto Delete(auto&&... arguments)
    {
        return printer
            .Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
                arguments...);
    }

    auto DeleteEx(auto&&... arguments)
    {
        return printer
            .Corvalt_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
                arguments...);
    }

    ByteBuffer Buffer() { return {static_cast<BYTE*>(printer.GetPrinterDataPtr()), printer.GetPrinterDataSize()}; }

    std::vector<CVString> List(const wchar_t* key)
    {
        std::vector<CVString> names{L"left over"};
        printer.Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            key, names);
        return names;
    }

    bool Mirror(bool enable) { return Printer::SetFlagToEnablePrinterDriverDataMirroring(handle, enable); }

    TestPrinter installed;
    HANDLE handle = installed.Handle();
    Printer printer{handle};
    CVString mirror = LR"(Software\Vorla\PrinterDriver\V5.0\)" + installed.Name();
    CVString mirroredKey = mirror + LR"(\Mirrored\PrinterDriverData)";
    ImportSwap deleting = SWAP_IMPORT(
        DeletePrinterDataExW, [this](HANDLE, LPCWSTR key, LPCWSTR value) { return installed.DeleteData(value, key); });
};

TEST_F(PrinterData, EveryFormReachesTheSameValues)
{
    const CVString& name = installed.Name();
    EXPECT_TRUE(SetEx(handle, L"Other", L"a", REG_BINARY, "1", 1) && SetEx(name, L"Other", L"b", REG_BINARY, "2", 1) &&
                SetEx(L"Other", L"c", REG_BINARY, "3", 1) && Set(handle, L"d", REG_BINARY, "4", 1) &&
                Set(name, L"e", REG_BINARY, "5", 1) && Set(L"f", REG_NONE, "6", 1));
    EXPECT_EQ(Buffer(), Bytes("6"));
    EXPECT_EQ(printer.GetPrinterDataType(), REG_NONE);
    EXPECT_EQ(installed.Data(L"b", L"Other"), Bytes("2"));
    EXPECT_THAT(List(L"Other"), ElementsAre(L"a", L"b", L"c"));
    EXPECT_THAT(List(kszKey), ElementsAre(L"d", L"e", L"f"));

    std::string read;
    const auto note = [&](void* data) { read += data ? *static_cast<char*>(data) : '-'; };
    note(GetEx(handle, L"Other", L"a"));
    note(GetEx(name, L"Other", L"b"));
    note(GetEx(L"Other", L"c"));
    note(Get(handle, L"d"));
    note(Get(name, L"e"));
    note(Get(L"f"));
    note(Get(L"no such printer", L"f"));
    EXPECT_EQ(read, "123456-");
    ByteBuffer copy;
    EXPECT_TRUE(Get(L"d", copy) && !Get(L"missing", copy));
    EXPECT_EQ(copy, Bytes("4"));

    EXPECT_TRUE(Get(L"d") && DeleteEx(handle, L"Other", L"a") && Delete(handle, L"d") && Delete(name, L"e") &&
                Delete(L"f"));
    EXPECT_EQ(printer.GetPrinterDataType(), Printer::kdwNone);
    EXPECT_FALSE(Delete(L"f"));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_THAT(List(L"Other"), ElementsAre(L"b", L"c"));
    EXPECT_THAT(List(kszKey), ElementsAre());
    EXPECT_THAT(List(L"Missing"), ElementsAre());
}

TEST_F(PrinterData, AMissingOrEmptyValueIsNullAndEmptiesTheBuffer)
{
    installed.SetNumber(L"number", 7);
    installed.SetData(L"empty", {});
    for (const wchar_t* value : {L"empty", L"missing"})
    {
        EXPECT_TRUE(Get(L"number") && printer.GetPrinterDataType() == REG_DWORD);
        EXPECT_EQ(Get(installed.Name(), value), nullptr);
        EXPECT_TRUE(!printer.GetPrinterDataPtr() && printer.GetPrinterDataType() == Printer::kdwNone);
    }
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(printer.ZeroOutPrinterData(handle, kszKey, L"number", REG_DWORD));
    EXPECT_EQ(installed.Data(L"number"), Hex("00000000"));
}

TEST_F(PrinterData, TextsAreStoredTerminatedAndReadWithinTheirBytes)
{
    DWORD type = 0;
    EXPECT_TRUE(printer.SetPrinterDataString(L"text", L"ab"));
    EXPECT_EQ(installed.Data(L"text", kszKey, &type), Hex("6100 6200 0000"));
    EXPECT_EQ(type, REG_SZ);

    for (const char* stored : {"6100 6200", "6100 6200 63", "6100 6200 0000 6300"})
    {
        installed.SetData(L"text", Hex(stored));
        EXPECT_EQ(printer.GetPrinterDataString(kszKey, L"text"), L"ab") << stored;
    }
    EXPECT_EQ(printer.GetPrinterDataString(kszKey, L"missing"), L"");
}

TEST_F(PrinterData, WritesWhatItHasJustRead)
{
    installed.SetData(L"source", Bytes("abc"));
    EXPECT_TRUE(Set(L"plain", REG_BINARY, Get(L"source"), 3));
    EXPECT_TRUE(printer.SetCrc32PrinterData(L"framed", REG_BINARY, Get(L"source"), 3));
    EXPECT_EQ(installed.Data(L"plain"), Bytes("abc"));
    // The frame is Python's struct.pack("<I", zlib.crc32(b"abc")).
    EXPECT_EQ(installed.Data(L"framed"), Hex("C2412435 616263"));
}

TEST_F(PrinterData, AFramedValueIsReadOnlyWhenItIsWhole)
{
    const ByteBuffer whole = Hex("C2412435 616263");
    installed.SetData(L"framed", whole);
    const auto* payload = static_cast<BYTE*>(printer.GetCrc32PrinterData(L"framed"));
    EXPECT_EQ(ByteBuffer(payload, printer.GetCrc32PrinterDataSize()), Bytes("abc"));

    Sweep(whole, kuSlowSweepRandomInputs, [&](const ByteBuffer& stored) {
        installed.SetData(L"framed", stored);
        const ByteBuffer carried(stored.begin() + std::min<long>(std::ssize(stored), 4), stored.end());
        const bool vouched = stored.size() >= 4 && ByteBuffer(&stored[0], 4) == StoredCrc32(carried);
        EXPECT_EQ(printer.GetCrc32PrinterData(L"framed") != nullptr, vouched);
        EXPECT_EQ(printer.GetCrc32PrinterDataSize(), vouched ? carried.size() : 0u);
        EXPECT_EQ(installed.Data(L"framed"), stored);
    });

    EXPECT_TRUE(printer.SetCrc32PrinterData(L"framed", REG_BINARY, nullptr, 0));
    EXPECT_TRUE(printer.GetCrc32PrinterData(L"framed"));
}

TEST_F(PrinterData, AGrowingValueIsReadSixTimesAtMost)
{
    ByteBuffer value;
    int growths = 0;
    std::string events;
    const auto yielding = SWAP_IMPORT(Sleep, [&](DWORD) { events += 'y'; });
    const auto growing = SWAP_IMPORT(GetPrinterDataExW, [&](auto... arguments) {
        events += 'r';
        if (growths-- > 0)
            installed.SetData(L"value", value.appendByte(1));
        return ::GetPrinterDataExW(arguments...);
    });

    // The first call of each read only asks for the size.
    growths = 6;
    EXPECT_TRUE(Get(L"value"));
    EXPECT_EQ(Buffer(), value);
    EXPECT_EQ(std::exchange(events, ""), "rrrrrryr");

    growths = 100;
    EXPECT_FALSE(Get(L"value"));
    EXPECT_EQ(::GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(events, "rrrrrryr");
}

TEST_F(PrinterData, ListsTheSpoolersSubKeys)
{
    const auto listing = SWAP_IMPORT(EnumPrinterKeyW, [](HANDLE, LPCWSTR key, wchar_t* out, DWORD size, DWORD* needed) {
        constexpr wchar_t kszList[] = L"One\0Two\0";
        if (CVString(key) != L"Parent")
            return ERROR_FILE_NOT_FOUND;
        *needed = sizeof(kszList);
        if (size < *needed)
            return ERROR_MORE_DATA;
        std::ranges::copy(kszList, out);
        return ERROR_SUCCESS;
    });
    std::vector<CVString> keys;
    printer.EnumPrinterKeyW(handle, L"Parent", keys);
    EXPECT_THAT(keys, ElementsAre(L"One", L"Two"));
    printer.EnumPrinterKeyW(handle, L"Missing", keys);
    EXPECT_THAT(keys, ElementsAre());
}

TEST_F(PrinterData, MirroringIsSwitchedByAFlagThatCanBeBarred)
{
    EXPECT_EQ(Printer::GetRegPathForMirroredPrinterData(handle), mirror);
    EXPECT_TRUE(Set(L"value", REG_BINARY, "1", 1));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, mirror));

    EXPECT_TRUE(Mirror(true) && Printer::IsPrinterDataMirrored(mirror));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, mirror, L"Mirroring"), RegDword(1));
    EXPECT_FALSE(Mirror(false) || Printer::IsPrinterDataMirrored(mirror));
    for (const RawValue& flag : {RegDword(2), RegBinary(Hex("01"))})
    {
        WriteRegistry(HKEY_LOCAL_MACHINE, mirror, L"Mirroring", flag);
        EXPECT_FALSE(Printer::IsPrinterDataMirrored(mirror));
    }

    WriteRegistry(HKEY_LOCAL_MACHINE, mirror, L"PreventInitOfMirroring", RegDword(1));
    EXPECT_FALSE(Mirror(true));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, mirror, L"Mirroring"), RegDword(0));

    const auto nameless = RefusePrinterName();
    EXPECT_FALSE(Mirror(true)) << "all nameless printers would share the driver's own key";
}

TEST_F(PrinterData, TheMirrorFollowsWritesAndAnswersForWhatTheSpoolerLost)
{
    ASSERT_TRUE(Mirror(true) && printer.SetPrinterDataString(L"value", L"both"));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, mirroredKey, L"value"), RegText(L"both"));
    installed.SetText(L"value", L"the spooler's");
    EXPECT_EQ(printer.GetPrinterDataString(kszKey, L"value"), L"the spooler's");

    installed.DeleteData(L"value");
    EXPECT_EQ(printer.GetPrinterDataString(kszKey, L"value"), L"both");
    EXPECT_EQ(printer.GetPrinterDataType(), REG_SZ);
    EXPECT_THAT(List(kszKey), ElementsAre(L"value"));
    Mirror(false);
    EXPECT_FALSE(Get(L"value"));
    EXPECT_THAT(List(kszKey), ElementsAre());

    Mirror(true);
    EXPECT_FALSE(Delete(L"value")) << "the spooler's answer";
    EXPECT_FALSE(Get(L"value"));

    const auto refusing = SWAP_IMPORT(SetPrinterDataExW, [](auto...) { return ERROR_ACCESS_DENIED; });
    EXPECT_FALSE(Set(L"refused", REG_BINARY, "1", 1));
    EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, mirroredKey, L"refused"), RegBinary(Bytes("1")));
}

TEST_F(PrinterData, TheMirrorsListingIsPacked)
{
    Mirror(true);
    WriteRegistry(HKEY_LOCAL_MACHINE, mirroredKey, L"a", RegBinary(Hex("FF")));
    WriteRegistry(HKEY_LOCAL_MACHINE, mirroredKey, L"b", RegDword(7));
    EXPECT_THAT(List(kszKey), ElementsAre(L"a", L"b"));

    constexpr DWORD kdwSize = 2 * 32 + 4 + 1 + 4 + 4;
    PRINTER_ENUM_VALUESW records[3]{};
    auto* const bytes = reinterpret_cast<BYTE*>(records);
    DWORD needed = 0;
    DWORD count = 0;
    const auto list = [&](DWORD size) {
        return Printer::EnumPrinterDataExMandatoryWrapper(handle, kszKey, bytes, size, &needed, &count);
    };
    EXPECT_EQ(list(kdwSize - 1), ERROR_MORE_DATA);
    EXPECT_EQ(needed, kdwSize);
    EXPECT_EQ(list(kdwSize), ERROR_SUCCESS);
    EXPECT_TRUE(needed == 0 && count == 2);
    EXPECT_EQ(ByteBuffer(bytes + 64, 14), Hex("61000000 FF 62000000 07000000 00"));
    const auto& [name, nameSize, type, data, dataSize] = records[1];
    EXPECT_EQ(static_cast<void*>(name), bytes + 69);
    EXPECT_EQ(std::tuple(nameSize, type, data - bytes, dataSize), std::tuple(4, REG_DWORD, 73, 4));

    // A spooler that asks for room has values of its own, whether or not it counts them yet.
    installed.SetNumber(L"own", 1);
    const auto uncounted = SWAP_IMPORT(
        EnumPrinterDataExW, [](HANDLE from, LPCWSTR key, BYTE* out, DWORD size, DWORD* room, DWORD* values) {
            DWORD withheld = 0;
            return ::EnumPrinterDataExW(from, key, out, size, room, out ? values : &withheld);
        });
    EXPECT_THAT(List(kszKey), ElementsAre(L"own"));
}

TEST_F(PrinterData, TheWrappersGiveTheSpoolersAnswerWhenMemoryRunsOut)
{
    Mirror(true);
    for (size_t failing = 1;; ++failing)
    {
        const Allocations allocations(failing);
        DWORD needed = 0;
        EXPECT_EQ(Printer::SetPrinterDataExMandatoryWrapper(handle, kszKey, L"a", REG_BINARY, nullptr, 0), 0u);
        EXPECT_EQ(Printer::GetPrinterDataExMandatoryWrapper(handle, kszKey, L"b", nullptr, nullptr, 0, &needed),
                  ERROR_FILE_NOT_FOUND);
        if (allocations.Count() < failing)
            break;
    }
}

TEST_F(PrinterData, AHiddenPrinterGoesByItsRemoteName)
{
    const CVString hidden = LR"(\\CSR|host\{1})";
    const auto named = PretendPrinterName(hidden);
    EXPECT_FALSE(Get(L"missing")) << "without a remote name, asking the mirror for it would never end";
    EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToRegistryKey(hidden, handle), L"``CSR&PI&host`{1}");

    for (const auto& [remote, key] :
         {std::pair{LR"(\\host.example.org\A 1.5)", L"``host`A 1.5"}, std::pair{LR"(\\host\A 1.5,x)", L"``host`A 1.5"}})
    {
        installed.SetText(L"UNCName", remote, L"DsSpooler");
        EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToRegistryKey(hidden, handle), key);
    }
    EXPECT_EQ(Printer::GetRegPathForMirroredPrinterData(handle), LR"(Software\Vorla\PrinterDriver\V5.0\``host`A 1.5)");
    EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToRegistryKey(hidden, nullptr), L"``CSR&PI&host`{1}");
    EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToRegistryKey(L"plain", handle), L"plain");
}

TEST(PrinterDataInTheSpooler, TouchesTheMirrorAsItselfAndThePrinterAsItsClient)
{
    if (RerunAsSpooler())
        return;
    const TestPrinter installed;
    const ImpersonatedClient client;
    std::string events;
    const auto mirror = SWAP_IMPORT(RegSetValueExW, [&](auto... arguments) {
        events += client.IsOnThread() ? "mirror as client, " : "mirror, ";
        return ::RegSetValueExW(arguments...);
    });
    const auto spooler = SWAP_IMPORT(SetPrinterDataExW, [&](auto...) {
        events += client.IsOnThread() ? "printer as client" : "printer";
        return ERROR_SUCCESS;
    });
    EXPECT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(installed.Handle(), true));
    EXPECT_TRUE(Printer(installed.Handle()).SetPrinterDataString(L"value", L"text"));
    EXPECT_EQ(events, "mirror, mirror, printer as client");
}

} // namespace
