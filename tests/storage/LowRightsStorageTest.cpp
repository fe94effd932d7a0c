#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/security/ResourceAccessControl.h"
#include "environment/security/User.h"
#include "support/ChildProcess.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Registry.h"
#include "support/TakeOver.h"
#include "support/Test.h"
#include "support/TestPrinter.h"

#include <functional>
#include <optional>
#include <winternl.h>

namespace
{

CVString Owner()
{
    return ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner();
}

CVString RawText(const CVString& file, const wchar_t* section, const wchar_t* key)
{
    wchar_t text[1024] = {};
    ::GetPrivateProfileStringW(section, key, L"<none>", text, 1024, file);
    return text;
}

class LowRightsStorageTest : public testing::Test
{
protected:
    // The user's folder, which holds every storage folder.
    CVString UserFolder() const { return m_oCommon.LowIntegrityBase() + L'\\' + Owner(); }

    IsolatedCommonData m_oCommon;
};

TEST(LowRightsStoragePaths, JoinWithABackslashUnlessThePartIsAnExtension)
{
    const struct
    {
        const wchar_t* base;
        const wchar_t* part;
        const wchar_t* joined;
    } cases[] = {
        {LR"(C:\A)", L".cache", LR"(C:\A.cache)"},
        {LR"(C:\A\)", L"B", LR"(C:\A\B)"},
        {L"", L"B", L"B"},
        {nullptr, L"B", L"B"},
        {LR"(C:\A)", nullptr, LR"(C:\A)"},
        {LR"(C:\A)", L"", LR"(C:\A)"},
        {LR"(C:\A)", L"B", LR"(C:\A\B)"},
    };
    for (const auto& [base, part, joined] : cases)
        EXPECT_EQ(LowRightsStorage::MakeStoragePath(base, part), joined) << (base ? base : L"null");
}

TEST_F(LowRightsStorageTest, KeepsItsFilesWhereTheLayoutSays)
{
    {
        LowRightsStorage storage(L"No such printer", L"F", L"S", nullptr, nullptr);
        EXPECT_FALSE(storage.IsReadOnly());
        EXPECT_TRUE(storage.IsRegistryReadOnly());
        EXPECT_EQ(storage.GetStoragePath(L"x"), UserFolder() + LR"(\F\S\x)");
        EXPECT_TRUE(storage.SetLongValue(nullptr, L"k", 3));
        EXPECT_EQ(RawText(UserFolder() + LR"(\F\S\S.data)", L"Data", L"k"), L"3");
        EXPECT_TRUE(storage.SetLowRightsDataValuesToFile(L"blob", Bytes("b"), false, L"sub", L".bin"));
        EXPECT_EQ(ReadBytes(UserFolder() + LR"(\F\S\sub\blob.bin)"), Bytes("b"));
    }
    // A printer that cannot be opened still names its folder and its file.
    LowRightsStorage storage(INVALID_HANDLE_VALUE, L"Gone?", L"F", nullptr, nullptr, nullptr);
    EXPECT_EQ(storage.GetPrinterNameForRegAndFile(), L"Gone&QM&");
    EXPECT_TRUE(storage.SetStringValue(L"s", L"k", L"v"));
    EXPECT_EQ(RawText(UserFolder() + LR"(\Gone&QM&\F\Gone&QM&.data)", L"s", L"k"), L"v");
    EXPECT_FALSE(Exists(L"Gone&QM&.data"));
}

TEST_F(LowRightsStorageTest, StaysReadOnlyWithoutPathsWhenItCannotBeSetUp)
{
    // The disk is found writable first, so that no failure below can make it read-only for the process.
    ASSERT_FALSE(LowRightsStorage(L"P", L"F", nullptr, nullptr, nullptr).IsReadOnly());
    size_t unfinished = 0;
    for (size_t failing = 1;; ++failing)
    {
        std::optional<LowRightsStorage> storage;
        bool happened = false;
        {
            const InjectedFault fault(Fault::Allocation, failing);
            storage.emplace(L"Unfinished", L"F", nullptr, nullptr, nullptr);
            happened = fault.Happened();
        }
        if (!happened)
            break;
        if (!storage->GetStoragePath(nullptr).IsEmpty())
            continue;
        ++unfinished;
        EXPECT_TRUE(storage->IsReadOnly()) << "allocation " << failing;
        EXPECT_FALSE(storage->SetLongValue(nullptr, L"k", 1)) << "allocation " << failing;
        EXPECT_FALSE(storage->SetLowRightsDataValues(L"b", Bytes("b"), false, L"Unfinished", L".blob"));
        EXPECT_EQ(storage->GetLongValue(nullptr, L"k", 9), 9);
    }
    EXPECT_GT(unfinished, 0u);
    // Nothing lands in the current directory.
    EXPECT_FALSE(Exists(L"Unfinished") || Exists(L"Unfinished.data"));
}

TEST_F(LowRightsStorageTest, StoresTypedValuesInTheirTextForms)
{
    LowRightsStorage storage(L"P", L"F", nullptr, L".ini", nullptr);
    const CVString file = UserFolder() + LR"(\F\P.ini)";
    EXPECT_TRUE(storage.SetBooleanValue(nullptr, L"b", true));
    EXPECT_TRUE(storage.SetLongValue(L"", L"l", -12));
    EXPECT_TRUE(storage.SetLong64Value(L"s", L"one", 1));
    EXPECT_TRUE(storage.SetLong64Value(L"s", L"big", 0x0102030405060708));
    EXPECT_EQ(RawText(file, L"Data", L"b"), L"1");
    EXPECT_EQ(RawText(file, L"Data", L"l"), L"-12");
    EXPECT_EQ(RawText(file, L"s", L"one"), L"0100000000000000");
    EXPECT_TRUE(storage.GetBooleanValue(L"Data", L"b", false));
    EXPECT_EQ(storage.GetLongValue(nullptr, L"l", 0), -12);
    EXPECT_EQ(storage.GetLong64Value(L"s", L"big", 0), 0x0102030405060708);

    ::WritePrivateProfileStringW(L"s", L"short", L"0100", file);
    ::WritePrivateProfileStringW(L"s", L"nothex", L"01000000000000zz", file);
    for (const wchar_t* key : {L"short", L"nothex", L"missing"})
        EXPECT_EQ(storage.GetLong64Value(L"s", key, 7), 7) << key;

    const CVString longText(L'x', 300);
    EXPECT_TRUE(storage.SetStringValue(nullptr, L"long", longText));
    EXPECT_EQ(storage.GetStringValue(nullptr, L"long", L"d"), longText.Left(259));
    EXPECT_TRUE(storage.SetStringValue(nullptr, L"empty", L""));
    EXPECT_EQ(storage.GetStringValue(nullptr, L"empty", L"d"), L"d");

    const ByteBuffer bytes = Hex("00 01 FF 7F");
    EXPECT_TRUE(storage.SetBytesValue(L"s", L"bytes", bytes));
    EXPECT_EQ(RawText(file, L"s", L"bytesSize"), L"4");
    unsigned char raw[4] = {};
    EXPECT_TRUE(::GetPrivateProfileStructW(L"s", L"bytes", raw, 4, file));
    EXPECT_EQ(ByteBuffer(raw, 4), bytes);
    EXPECT_EQ(storage.GetBytesValue(L"s", L"bytes", {}), bytes);
    EXPECT_FALSE(storage.SetBytesValue(L"s", L"none", {}));
    EXPECT_EQ(RawText(file, L"s", L"noneSize"), L"0");
    EXPECT_EQ(storage.GetBytesValue(L"s", L"none", Bytes("d")), Bytes("d"));
}

TEST_F(LowRightsStorageTest, RefusesLineBreaksAndUnbelievableSizes)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    const CVString file = UserFolder() + LR"(\F\P.data)";
    EXPECT_TRUE(storage.SetLongValue(L"s", L"k", 1));
    const ByteBuffer before = ReadBytes(file);
    for (const auto& [section, key] : {std::pair{L"s\r\n[t]", L"k"}, {L"s", L"k\nx"}, {L"s\r", L"k"}})
    {
        EXPECT_FALSE(storage.SetStringValue(section, key, L"v"));
        EXPECT_FALSE(storage.SetLongValue(section, key, 1));
    }
    for (const wchar_t* value : {L"v\r\n[t]\r\nx=1", L"v\r", L"v\n"})
        EXPECT_FALSE(storage.SetStringValue(L"s", L"k", value));
    EXPECT_FALSE(storage.SetBytesValue(L"s", L"k\n", Bytes("x")));
    // Without a key the platform would delete the whole section.
    EXPECT_FALSE(storage.SetLongValue(L"s", nullptr, 1));
    EXPECT_FALSE(storage.SetStringValue(L"s", nullptr, L"v"));
    EXPECT_FALSE(storage.SetBooleanValue(L"s", nullptr, true));
    EXPECT_FALSE(storage.SetLong64Value(L"s", nullptr, 1));
    EXPECT_EQ(ReadBytes(file), before);

    // Others write this file: a size beyond it gives the default without an allocation of that size.
    EXPECT_TRUE(storage.SetBytesValue(L"s", L"b", Bytes("abc")));
    for (const wchar_t* size : {L"2000000000", L"-3", L"100000"})
    {
        ::WritePrivateProfileStringW(L"s", L"bSize", size, file);
        const Allocations allocations;
        EXPECT_EQ(storage.GetBytesValue(L"s", L"b", Bytes("d")), Bytes("d")) << size;
        EXPECT_LT(allocations.Largest(), 10000u) << size;
    }
}

TEST_F(LowRightsStorageTest, KeepsNonAsciiNamesAndTextsBeyondItsLife)
{
    const TestPrinter printer({.name = UniqueName(L"\u30D7\u30EA\u30F3\u30BF")});
    const CVString section = L"\u8A2D\u5B9A \u00C4";
    const CVString text = L"\u65E5\u672C\u8A9E\u3000\u00E9";
    {
        LowRightsStorage storage(printer.Handle(), nullptr, L"F", nullptr, nullptr, nullptr);
        EXPECT_TRUE(storage.SetStringValue(section, L"\u540D", text));
        EXPECT_TRUE(storage.SetLongValue(section, L"n", 5));
    }
    const CVString file = UserFolder() + L'\\' + printer.Name() + L"\\F\\" + printer.Name() + L".data";
    const ByteBuffer content = ReadBytes(file);
    EXPECT_EQ(ByteBuffer(content.begin(), content.begin() + 2), Hex("FF FE"));
    LowRightsStorage storage(INVALID_HANDLE_VALUE, printer.Name(), L"F", nullptr, nullptr, nullptr);
    EXPECT_EQ(storage.GetStringValue(section, L"\u540D", L""), text);
    std::vector<CVString> names;
    EXPECT_TRUE(storage.EnumKeyNames(names));
    EXPECT_EQ(names, std::vector<CVString>{section});
    EXPECT_EQ(storage.GetCountOfSubKeys(section), 2u);

    EXPECT_TRUE(storage.DeleteKey(section));
    EXPECT_EQ(storage.GetCountOfKeys(), 0u);
}

TEST_F(LowRightsStorageTest, ListsManySectionsAndKeys)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    std::vector<CVString> expected;
    for (int index = 0; index < 500; ++index)
    {
        expected.push_back(CVString::FormatString(L"section number %03d", index));
        ASSERT_TRUE(storage.SetLongValue(expected.back(), L"k", index));
    }
    for (int index = 0; index < 500; ++index)
        ASSERT_TRUE(storage.SetLongValue(L"many", CVString::FormatString(L"key number %03d", index), index));
    std::vector<CVString> names{L"kept"};
    EXPECT_TRUE(storage.EnumKeyNames(names));
    ASSERT_EQ(names.size(), 502u);
    EXPECT_EQ(std::vector<CVString>(names.begin() + 1, names.end() - 1), expected);
    EXPECT_EQ(names.back(), L"many");
    EXPECT_EQ(storage.GetCountOfSubKeys(L"many"), 500u);
    EXPECT_EQ(storage.GetCountOfKeys(), 501u);
}

TEST_F(LowRightsStorageTest, DeletesValuesSectionsAndChildSections)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    const CVString file = UserFolder() + LR"(\F\P.data)";
    EXPECT_TRUE(storage.DeleteValue(L"s", L"k")); // no file yet
    EXPECT_TRUE(storage.SetLongValue(L"s", L"k", 1));
    EXPECT_TRUE(storage.SetLongValue(L"s", L"j", 1));
    EXPECT_TRUE(storage.DeleteValue(L"s", L"k"));
    EXPECT_EQ(storage.GetCountOfKeys(), 1u);
    EXPECT_TRUE(storage.DeleteValue(L"s", L"j"));
    EXPECT_EQ(storage.GetCountOfKeys(), 0u);

    // The keys of a section name its child sections; an entry without a name stands for none.
    EXPECT_TRUE(storage.SetLongValue(L"parent", L"child", 1));
    EXPECT_TRUE(storage.SetLongValue(L"child", L"k", 1));
    EXPECT_TRUE(storage.SetLongValue(nullptr, L"default", 1));
    EXPECT_TRUE(storage.SetLongValue(L"other", L"k", 1));
    ::WritePrivateProfileSectionW(L"parent", L"child=1\0=orphan\0", file);
    EXPECT_TRUE(storage.DeleteKeyAndSubkeys(L"parent"));
    std::vector<CVString> names;
    storage.EnumKeyNames(names);
    EXPECT_EQ(names, (std::vector<CVString>{L"Data", L"other"}));

    // A call that answers true has deleted the child sections, whichever allocation fails.
    for (size_t failing = 1;; ++failing)
    {
        ASSERT_TRUE(storage.SetLongValue(L"parent", L"child", 1) && storage.SetLongValue(L"child", L"k", 1));
        bool deleted = false;
        bool happened = false;
        {
            const InjectedFault fault(Fault::Allocation, failing);
            deleted = storage.DeleteKeyAndSubkeys(L"parent");
            happened = fault.Happened();
        }
        if (deleted)
        {
            EXPECT_EQ(storage.GetCountOfSubKeys(L"child"), 0u) << "allocation " << failing;
        }
        if (!happened)
        {
            EXPECT_TRUE(deleted);
            break;
        }
    }
}

TEST_F(LowRightsStorageTest, KeepsTheOtherKeysOfASectionWhenItCannotListThem)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    for (size_t failing = 1;; ++failing)
    {
        ASSERT_TRUE(storage.SetLongValue(L"s", L"k", 1) && storage.SetLongValue(L"s", L"j", 2));
        bool happened = false;
        {
            const InjectedFault fault(Fault::Allocation, failing);
            storage.DeleteValue(L"s", L"k");
            happened = fault.Happened();
        }
        EXPECT_EQ(storage.GetLongValue(L"s", L"j", 0), 2) << "allocation " << failing;
        if (!happened)
            break;
    }
    EXPECT_EQ(storage.GetLongValue(L"s", L"k", 0), 0);
}

TEST_F(LowRightsStorageTest, LeavesNothingBehindWhenNothingIsStored)
{
    const CVString data = UserFolder() + LR"(\F\S)";
    {
        LowRightsStorage storage(L"P", L"F", L"S", nullptr, nullptr);
        EXPECT_TRUE(storage.SetLongValue(L"s", L"k", 1));
        EXPECT_TRUE(storage.DeleteValue(L"s", L"k"));
        EXPECT_TRUE(storage.SetLongValue(L"t", L"k", 1));
        ::WritePrivateProfileSectionW(L"t", nullptr, data + L"\\S.data");
        ::WritePrivateProfileStringW(L"empty", nullptr, nullptr, data + L"\\S.data");
    }
    EXPECT_FALSE(Exists(data));
    {
        // Sections whose keys are all gone, but whose headers stay.
        LowRightsStorage storage(L"P", L"F", L"S", nullptr, nullptr);
        for (const wchar_t* section : {L"a", L"\u00E4 b", L"c"})
        {
            EXPECT_TRUE(storage.SetLongValue(section, L"k", 1));
            ::WritePrivateProfileSectionW(section, L"\0", data + L"\\S.data");
        }
        EXPECT_EQ(storage.GetCountOfKeys(), 3u);
    }
    EXPECT_FALSE(Exists(data));
    {
        LowRightsStorage storage(L"P", L"F", L"S", nullptr, nullptr);
        EXPECT_TRUE(storage.SetLongValue(L"s", L"k", 1));
    }
    EXPECT_TRUE(Exists(data + L"\\S.data"));
}

TEST_F(LowRightsStorageTest, KeepsABlobThatSharesTheNameOfItsEmptyIniFile)
{
    for (const ByteBuffer& bytes :
         {Bytes("a blob, not a section"), Bytes("[\x01\x7F scrambled"), Bytes("[name] and more"), Bytes("[open")})
    {
        {
            LowRightsStorage storage(L"P", L"F", L"S", L".cache", nullptr);
            EXPECT_TRUE(storage.SetLowRightsDataValues(L"S", bytes, false, nullptr, L".cache"));
        }
        LowRightsStorage storage(L"P", L"F", L"S", L".cache", nullptr);
        EXPECT_EQ(storage.GetLowRightsDataValues(L"S", {}, false, 0, nullptr, L".cache"), bytes);
    }
}

TEST_F(LowRightsStorageTest, StoresBlobsPlainCompressedOrScrambled)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    const ByteBuffer bytes(std::vector<unsigned char>(1000, 'a').data(), 1000);
    EXPECT_EQ(storage.GetLowRightsDataValues(L"plain", Bytes("d"), false, 0, nullptr, L".bin"), Bytes("d"));
    EXPECT_TRUE(storage.SetLowRightsDataValues(L"plain", bytes, false, nullptr, L".bin"));
    EXPECT_TRUE(storage.SetLowRightsDataValuesToFile(L"packed", bytes, true, L"sub", L".bin"));
    EXPECT_TRUE(
        storage.SetEncryptedLowRightsDataValuesToFile(L"hidden", const_cast<ByteBuffer&>(bytes), nullptr, nullptr));
    EXPECT_EQ(ReadBytes(storage.GetStoragePath(L"plain.bin")), bytes);
    EXPECT_LT(ReadBytes(storage.GetStoragePath(LR"(sub\packed.bin)")).size(), 200u);
    EXPECT_NE(ReadBytes(storage.GetStoragePath(L"hidden")), bytes);
    EXPECT_EQ(storage.GetLowRightsDataValuesFromFile(L"plain", {}, false, 0, nullptr, L".bin"), bytes);
    EXPECT_EQ(storage.GetLowRightsDataValues(L"packed", {}, true, 0, L"sub", L".bin"), bytes);
    EXPECT_EQ(storage.GetEncryptedLowRightsDataValuesFromFile(L"hidden", {}, 0, nullptr, nullptr), bytes);
    EXPECT_EQ(storage.GetLowRightsDataValues(L"plain", Bytes("d"), false, 10, nullptr, L".bin"), Bytes("d"));
    EXPECT_EQ(storage.GetLowRightsDataValues(L"plain", Bytes("d"), true, 0, nullptr, L".bin"), Bytes("d"));

    EXPECT_TRUE(storage.SetLowRightsDataValuesToFile(L"plain", FILE_SHARE_READ, 2, 3, Bytes("xyz!"), nullptr, L".bin"));
    EXPECT_FALSE(
        storage.SetLowRightsDataValuesToFile(L"plain", FILE_SHARE_READ, 0, 5, Bytes("xyz!"), nullptr, L".bin"));
    EXPECT_EQ(storage.GetLowRightsDataValuesFromFile(L"plain", FILE_SHARE_READ, 0, 6, {}, nullptr, L".bin"),
              Bytes("aaxyza"));

    EXPECT_TRUE(storage.DoesLowRightsDataExist(nullptr, L"plain.bin"));
    EXPECT_TRUE(storage.DeleteLowRightsData(L"plain", nullptr, L".bin"));
    EXPECT_FALSE(storage.DoesLowRightsDataExist(nullptr, L"plain.bin"));
    EXPECT_FALSE(storage.DeleteLowRightsData(L"plain", nullptr, L".bin"));
    EXPECT_TRUE(storage.DeleteLowRightsStorageFolder(false, true));
    EXPECT_FALSE(Exists(storage.GetStoragePath(nullptr)));
}

TEST_F(LowRightsStorageTest, FollowsAFailedProbeInEveryInstance)
{
    {
        const auto full = SWAP_IMPORT(WriteFile, [](auto...) {
            ::SetLastError(ERROR_DISK_FULL);
            return FALSE;
        });
        EXPECT_TRUE(LowRightsStorage(L"P", L"F", nullptr, nullptr, nullptr).IsDiskReadOnly());
    }
    for (int round = 0; round < 2; ++round)
    {
        LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
        EXPECT_TRUE(storage.IsDiskReadOnly());
        EXPECT_FALSE(storage.SetLongValue(nullptr, L"k", 1));
        EXPECT_FALSE(storage.SetLowRightsDataValues(L"b", Bytes("b"), false, nullptr, nullptr));
        EXPECT_FALSE(storage.DeleteValue(nullptr, L"k"));
        EXPECT_TRUE(storage.DeleteLowRightsStorage());
        EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 9), 9);
    }
    EXPECT_FALSE(Exists(UserFolder() + LR"(\F\P.data)"));
}

TEST_F(LowRightsStorageTest, MarksAndCleansUpPrinters)
{
    const TestPrinter marked;
    const TestPrinter other;
    LowRightsStorage::SetLowRightsDriverFlag(marked.Handle());
    EXPECT_EQ(marked.Data(L"VLRSVersion"), Hex("32 00 00 00"));
    CVString name = marked.Name();
    EXPECT_TRUE(LowRightsStorage::IsLowRightsDriver(name));
    name = other.Name();
    EXPECT_FALSE(LowRightsStorage::IsLowRightsDriver(name));

    const CVString userKey = User::GetCurrentUsersLowIntegrityRegKeyName() + marked.Name();
    const CVString spoolerKey = User::GetSpoolersLowIntegrityRegKeyName() + marked.Name();
    MakeKey(HKEY_LOCAL_MACHINE, userKey + L"\\PtPcCache");
    MakeKey(HKEY_LOCAL_MACHINE, spoolerKey + L"\\MergedDms");
    MakeKey(HKEY_LOCAL_MACHINE, User::GetCurrentUsersLowIntegrityRegKeyName() + other.Name());
    {
        // The name cannot be read: nothing is deleted.
        const auto failing = SWAP_IMPORT(GetPrinterW, [](auto...) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        });
        EXPECT_FALSE(LowRightsStorage::CleanUpLowAreaFromHKLM(marked.Handle()));
    }
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, userKey));
    EXPECT_FALSE(LowRightsStorage::CleanUpLowAreaFromHKLM(nullptr));
    EXPECT_TRUE(LowRightsStorage::CleanUpLowAreaFromHKLM(marked.Handle()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, userKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, spoolerKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, User::GetCurrentUsersLowIntegrityRegKeyName() + other.Name()));
}

// Any user may make a link below the low-integrity key, where a printer's keys are, to any key of the machine.
TEST_F(LowRightsStorageTest, CleansUpNoKeyThatALinkInTheLowIntegrityKeyLeadsTo)
{
    const TestPrinter printer;
    const TargetKey target;
    const KeyLink user(HKEY_LOCAL_MACHINE, User::GetCurrentUsersLowIntegrityRegKeyName() + printer.Name(),
                       target.Path());
    const KeyLink spooler(HKEY_LOCAL_MACHINE, User::GetSpoolersLowIntegrityRegKeyName() + printer.Name(),
                          target.Path());
    EXPECT_TRUE(LowRightsStorage::CleanUpLowAreaFromHKLM(printer.Handle()));
    EXPECT_TRUE(target.IsUntouched());
    EXPECT_FALSE(user.Exists());
    EXPECT_FALSE(spooler.Exists());
}

TEST_F(LowRightsStorageTest, CopiesThePrinterPortsFolderFromTheSpoolersArea)
{
    const TestPrinter printer;
    const CVString source = User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name() + L"\\PrinterPorts";
    const CVString target = UserFolder() + L'\\' + printer.Name() + L"\\PrinterPorts";
    WriteBytes(source + L"\\port.data", Bytes("port"));
    EXPECT_FALSE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
    EXPECT_EQ(ReadBytes(target + L"\\port.data"), Bytes("port"));

    // A user who has the folder keeps it as it is.
    WriteBytes(source + L"\\later.data", Bytes("later"));
    EXPECT_TRUE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
    EXPECT_FALSE(Exists(target + L"\\later.data"));
}

// Any user may make entries below the base folder, also where another user's folders will be.
TEST_F(LowRightsStorageTest, NeverWritesThroughALinkBelowTheBaseFolderNorUsesOneFoundFirst)
{
    // The storage's own file is F\P.data below the user's folder.
    const struct
    {
        const wchar_t* below;
        const wchar_t* file;
        bool linkFirst;
    } cases[] = {
        {L"", L"F\\P.data", true},
        {L"\\F", L"P.data", true},
        {L"", L"F\\P.data", false},
        {L"\\F", L"P.data", false},
    };
    for (const auto& [below, file, linkFirst] : cases)
    {
        const CVString link = UserFolder() + below;
        const TempFolder target;
        // Where the blob would be made, beside the storage's file.
        const CVString blobs = target / (CVString(file).Left(CVString(file).ReverseFind(L'\\') + 1) + L"Empty");
        MakeFolder(blobs);
        ::WritePrivateProfileStringW(L"Data", L"k", L"7", target / file);
        ASSERT_EQ(RawText(target / file, L"Data", L"k"), L"7");
        std::optional<LowRightsStorage> storage;
        if (linkFirst)
            LinkFolder(link, target.Path());
        storage.emplace(L"P", L"F", nullptr, nullptr, nullptr);
        // As when another instance of the process made the probe, the storage has made no folder of its own.
        if (!linkFirst)
        {
            RemoveTree(UserFolder());
            LinkFolder(link, target.Path());
        }

        // Its readers, too, give the defaults.
        EXPECT_EQ(storage->GetLongValue(nullptr, L"k", 9), 9) << link;
        EXPECT_FALSE(storage->SetLongValue(nullptr, L"k", 1)) << link;
        EXPECT_FALSE(storage->SetLowRightsDataValues(L"b", Bytes("b"), false, L"Empty", nullptr)) << link;
        storage.reset();
        EXPECT_EQ(RawText(target / file, L"Data", L"k"), L"7") << link;
        EXPECT_TRUE(Exists(blobs) && HoldsNothing(blobs)) << link;
        RemoveTree(link);
    }
}

TEST_F(LowRightsStorageTest, CopiesNothingThroughALinkBelowTheBaseFolder)
{
    const TestPrinter printer;
    WriteBytes(User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name() + L"\\PrinterPorts\\port.data",
               Bytes("port"));
    for (const CVString& below : {CVString(), L'\\' + printer.Name()})
    {
        const TempFolder target;
        LinkFolder(UserFolder() + below, target.Path());
        EXPECT_FALSE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle())) << below;
        EXPECT_TRUE(HoldsNothing(target.Path())) << below;
        RemoveTree(UserFolder());
    }
}

} // namespace

namespace
{

using testing::IsEmpty;
using testing::UnorderedElementsAre;

bool IsInside(const wchar_t* path, const CVString& folder)
{
    return path && CVString(path).FindNoCase(folder + L'\\') == 0;
}

// A place outside the base folder that another user would like the library to write to: a folder, and a file in it
// that is also the target of hard links.
class Outside
{
public:
    Outside() { WriteBytes(File(), Bytes("[Data]\r\nk=7\r\n")); }

    CVString Folder() const { return m_oFolder.Path(); }
    CVString File() const { return m_oFolder / L"outside.data"; }
    // Whether nothing has been written there, made there or deleted there.
    bool IsUntouched() const
    {
        return ReadBytes(File()) == Bytes("[Data]\r\nk=7\r\n") &&
               NamesIn(Folder()) == std::vector<CVString>{L"outside.data"};
    }

private:
    TempFolder m_oFolder;
};

// The moment after the library has checked the folders, and once more after it has checked the file, another user
// tries to swap each of them for a link. All are held, so nothing moves and the work lands where it was checked to.
TEST_F(LowRightsStorageTest, HoldsWhatItCheckedUntilItsWorkIsDone)
{
    const CVString data = UserFolder() + L"\\F";
    const CVString ini = data + L"\\P.data";
    const CVString blob = data + L"\\b.bin";
    const Outside outside;
    Intruder intruder(outside.Folder(), outside.File());
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    // The library's own pins open the entry itself; what comes after them opens by the name.
    const auto opening =
        SWAP_IMPORT(CreateFileW, [&](const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                     DWORD disposition, DWORD flags, HANDLE model) {
            if (IsInside(path, data))
                intruder.TryToTakeOver({UserFolder(), data});
            if (IsInside(path, data) && !(flags & FILE_FLAG_OPEN_REPARSE_POINT))
                intruder.TryToTakeOver({path});
            return ::CreateFileW(path, access, share, security, disposition, flags, model);
        });
    const auto writing = SWAP_IMPORT(WritePrivateProfileStringW, [&](auto section, auto key, auto value, auto file) {
        intruder.TryToTakeOver({UserFolder(), data, file});
        return ::WritePrivateProfileStringW(section, key, value, file);
    });

    EXPECT_TRUE(storage.SetLongValue(nullptr, L"k", 1));
    EXPECT_TRUE(storage.SetStringValue(nullptr, L"j", L"2"));
    EXPECT_TRUE(storage.DeleteValue(nullptr, L"k"));
    EXPECT_EQ(RawText(ini, L"Data", L"k"), L"<none>");
    EXPECT_EQ(RawText(ini, L"Data", L"j"), L"2");
    EXPECT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("blob"), false, nullptr, L".bin"));
    EXPECT_TRUE(storage.SetLowRightsDataValuesToFile(L"b", FILE_SHARE_READ, 0, 1, Bytes("B"), nullptr, L".bin"));
    EXPECT_EQ(ReadBytes(blob), Bytes("Blob"));
    EXPECT_TRUE(storage.DeleteLowRightsData(L"b", nullptr, L".bin"));
    EXPECT_FALSE(Exists(blob));
    EXPECT_THAT(intruder.Taken(), IsEmpty());
    EXPECT_TRUE(outside.IsUntouched());
}

// Every user may rename the base folder and what lies below it, and on a fresh machine make the folders above it
// first: a link at any level from the common application-data folder down leads nothing anywhere.
TEST_F(LowRightsStorageTest, UsesNothingThroughALinkAtAnyLevelOfTheSharedFolders)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage.SetLongValue(nullptr, L"k", 42));
    ASSERT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("X"), false, nullptr, L".bin"));
    EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 0), 42);
    EXPECT_EQ(storage.GetLowRightsDataValues(L"b", {}, false, 0, nullptr, L".bin"), Bytes("X"));
    const CVString data = UserFolder() + L"\\F";
    for (const wchar_t* level :
         {L"Vorla\\PrinterDriver\\V5.0\\Low2", L"Vorla\\PrinterDriver\\V5.0", L"Vorla\\PrinterDriver", L"Vorla"})
    {
        // The level moved aside, and a link put in its place to a copy that holds other values.
        const CVString path = m_oCommon / level;
        const TempFolder copies;
        const CVString copy = copies / L"copy";
        ASSERT_EQ(RunHostCommand({L"cp", L"-r", HostPath(path), HostPath(copies.Path()) + L"/copy"}), 0);
        const CVString copied = copy + data.Mid(path.GetLength());
        WriteBytes(copied + L"\\P.data", Bytes("[Data]\r\nk=99\r\n"));
        WriteBytes(copied + L"\\b.bin", Bytes("Y"));
        // Once a storage of the process has reached them, it holds the shared folders: no one moves them by name.
        ASSERT_EQ(storage.GetLongValue(nullptr, L"k", 0), 42) << level;
        EXPECT_FALSE(::MoveFileW(path, path + L".aside")) << level;
        ASSERT_EQ(RunHostCommand({L"mv", HostPath(path), HostPath(path + L".aside")}), 0) << level;
        LinkFolder(path, copy);

        EXPECT_FALSE(storage.SetLongValue(nullptr, L"k", 1)) << level;
        EXPECT_FALSE(storage.SetLowRightsDataValues(L"b", Bytes("Z"), false, nullptr, L".bin")) << level;
        EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 9), 9) << level;
        EXPECT_EQ(storage.GetLowRightsDataValues(L"b", Bytes("d"), false, 0, nullptr, L".bin"), Bytes("d")) << level;
        EXPECT_FALSE(storage.DeleteLowRightsData(L"b", nullptr, L".bin")) << level;
        EXPECT_FALSE(storage.DeleteLowRightsData()) << level;
        EXPECT_FALSE(storage.DeleteLowRightsStorageFolder(false, true)) << level;
        EXPECT_FALSE(storage.DeleteLowRightsStorageFolder(true, true)) << level;
        EXPECT_EQ(ReadBytes(copied + L"\\P.data"), Bytes("[Data]\r\nk=99\r\n")) << level;
        EXPECT_EQ(ReadBytes(copied + L"\\b.bin"), Bytes("Y")) << level;
        EXPECT_THAT(NamesIn(copied), UnorderedElementsAre(L"P.data", L"b.bin")) << level;

        RemoveTree(path);
        ASSERT_TRUE(::MoveFileW(path + L".aside", path)) << level;
    }
    EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 0), 42);
}

// The shared folders stay held while any storage of the process lives, copies included, and no longer.
TEST_F(LowRightsStorageTest, HoldsTheSharedFoldersUntilItsLastStorageGoes)
{
    const CVString base = m_oCommon.LowIntegrityBase();
    std::optional<LowRightsStorage> first;
    first.emplace(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(first->SetLongValue(nullptr, L"k", 1));
    std::optional<LowRightsStorage> copy(*first);
    for (const wchar_t* level : {L"Vorla", L"Vorla\\PrinterDriver\\V5.0\\Low2"})
        EXPECT_FALSE(::MoveFileW(m_oCommon / level, m_oCommon / level + L".aside")) << level;
    first.reset();
    EXPECT_FALSE(::MoveFileW(base, base + L".aside"));
    EXPECT_EQ(copy->GetLongValue(nullptr, L"k", 0), 1);
    copy.reset();
    ASSERT_TRUE(::MoveFileW(base, base + L".aside"));
    EXPECT_TRUE(::MoveFileW(base + L".aside", base));
}

// On a machine where the driver has not made its folders yet, any user may make them first.
TEST_F(LowRightsStorageTest, MakesNothingThroughALinkMadeBeforeItsFirstWrite)
{
    const TempFolder target;
    LinkFolder(m_oCommon / L"Vorla", target.Path());
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    EXPECT_FALSE(storage.SetLongValue(nullptr, L"k", 1));
    EXPECT_FALSE(storage.SetLowRightsDataValues(L"b", Bytes("b"), false, nullptr, L".bin"));
    EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 9), 9);
    EXPECT_EQ(storage.GetLowRightsDataValues(L"b", Bytes("d"), false, 0, nullptr, L".bin"), Bytes("d"));
    EXPECT_TRUE(HoldsNothing(target.Path()));
}

// Calls that must go by path follow wherever the path leads by then. A folder made a link after the file in it was
// checked: what they write lands in the held folder or nowhere, and what they read comes from there or is the default.
TEST_F(LowRightsStorageTest, GoesByPathOnlyWhereThePathStillLeadsToTheHeldFolder)
{
    const struct
    {
        std::function<bool(LowRightsStorage&)> call;
        const wchar_t* file;
        bool reads;
    } cases[] = {
        {[](LowRightsStorage& storage) { return storage.SetLongValue(nullptr, L"k", 1); }, L"P.data", false},
        {[](LowRightsStorage& storage) { return storage.SetStringValue(L"new", L"k", L"1"); }, L"P.data", false},
        {[](LowRightsStorage& storage) { return storage.DeleteValue(nullptr, L"k"); }, L"P.data", false},
        {[](LowRightsStorage& storage) {
             return storage.SetLowRightsDataValues(L"b", Bytes("1"), false, nullptr, L".bin");
         },
         L"b.bin", false},
        {[](LowRightsStorage& storage) { return storage.GetLongValue(nullptr, L"k", 9) == 7; }, L"P.data", true},
        {[](LowRightsStorage& storage) {
             return storage.GetLowRightsDataValues(L"b", {}, false, 0, nullptr, L".bin") == Bytes("7");
         },
         L"b.bin", true},
    };
    int index = 0;
    for (const auto& [call, file, reads] : cases)
    {
        const CVString folder = CVString::FormatString(L"F%d", ++index);
        const CVString data = UserFolder() + L'\\' + folder;
        LowRightsStorage storage(L"P", folder, nullptr, nullptr, nullptr);
        ASSERT_TRUE(storage.SetLongValue(nullptr, L"k", 2));
        ASSERT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("2"), false, nullptr, L".bin"));
        const TempFolder target;
        WriteBytes(target / L"P.data", Bytes("[Data]\r\nk=7\r\n"));
        WriteBytes(target / L"b.bin", Bytes("7"));

        const HeldFolderTakeOver takeOver(data, target.Path(), data + L'\\' + file);
        const bool answer = call(storage);
        ASSERT_TRUE(takeOver.Moved()) << index;
        EXPECT_FALSE(reads && answer) << index << ": read through the link";
        EXPECT_THAT(NamesIn(target.Path()), UnorderedElementsAre(L"P.data", L"b.bin")) << index;
        EXPECT_EQ(ReadBytes(target / L"P.data"), Bytes("[Data]\r\nk=7\r\n")) << index;
        EXPECT_EQ(ReadBytes(target / L"b.bin"), Bytes("7")) << index;
        RemoveTree(data);
    }
}

// A link put in place of a folder after the storage was made: nothing is deleted through it.
TEST_F(LowRightsStorageTest, DeletesNothingThroughALinkBelowTheBaseFolder)
{
    // The data folder is F\S; behind each link lies the same layout, with what a deletion would remove.
    const struct
    {
        const wchar_t* link;
        const wchar_t* rest;
    } cases[] = {{L"", L"\\F\\S"}, {L"\\F", L"\\S"}, {L"\\F\\S", L""}};
    for (const auto& [link, rest] : cases)
    {
        const TempFolder behind;
        const CVString data = behind.Path() + rest;
        std::optional<LowRightsStorage> made;
        LowRightsStorage& storage = made.emplace(L"P", L"F", L"S", nullptr, nullptr);
        ASSERT_TRUE(storage.SetLongValue(nullptr, L"k", 1));
        ASSERT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("b"), false, nullptr, L".bin"));
        WriteBytes(data + L"\\S.data", Bytes("[Data]\r\nk=1\r\n"));
        WriteBytes(data + L"\\b.bin", Bytes("b"));
        RemoveTree(UserFolder());
        LinkFolder(UserFolder() + link, behind.Path());

        EXPECT_FALSE(storage.DeleteValue(nullptr, L"k")) << link;
        EXPECT_FALSE(storage.DeleteKey(nullptr)) << link;
        EXPECT_FALSE(storage.DeleteKeyAndSubkeys(nullptr)) << link;
        EXPECT_FALSE(storage.DeleteLowRightsData(L"b", nullptr, L".bin")) << link;
        EXPECT_FALSE(storage.DeleteLowRightsData()) << link;
        EXPECT_EQ(ReadBytes(data + L"\\S.data"), Bytes("[Data]\r\nk=1\r\n")) << link;
        EXPECT_TRUE(Exists(data + L"\\b.bin")) << link;

        // An empty data folder behind the link stays, whether removed by the call or by the destructor.
        RemoveTree(data + L"\\S.data");
        RemoveTree(data + L"\\b.bin");
        EXPECT_FALSE(storage.DeleteLowRightsStorageFolder(false, false)) << link;
        made.reset();
        EXPECT_TRUE(Exists(data)) << link;
        RemoveTree(UserFolder() + link);
    }
}

// Another name of a file, made by anyone, is as good as a link to wherever the file lies.
TEST_F(LowRightsStorageTest, NeitherWritesNorDeletesAFileThatHasAnotherName)
{
    const Outside outside;
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("b"), false, nullptr, L".bin"));
    for (const CVString& file : {UserFolder() + L"\\F\\P.data", UserFolder() + L"\\F\\b.bin"})
    {
        RemoveTree(file);
        ASSERT_TRUE(::CreateHardLinkW(file, outside.File(), nullptr)) << file;
    }

    EXPECT_FALSE(storage.SetLongValue(nullptr, L"k", 1));
    EXPECT_FALSE(storage.SetBytesValue(nullptr, L"k", Bytes("x")));
    EXPECT_FALSE(storage.DeleteValue(nullptr, L"k"));
    EXPECT_FALSE(storage.DeleteKey(nullptr));
    EXPECT_FALSE(storage.DeleteLowRightsData());
    EXPECT_FALSE(storage.SetLowRightsDataValues(L"b", Bytes("x"), false, nullptr, L".bin"));
    EXPECT_FALSE(storage.SetLowRightsDataValuesToFile(L"b", FILE_SHARE_READ, 0, 1, Bytes("x"), nullptr, L".bin"));
    EXPECT_FALSE(storage.DeleteLowRightsData(L"b", nullptr, L".bin"));
    EXPECT_TRUE(outside.IsUntouched());
    EXPECT_THAT(NamesIn(UserFolder() + L"\\F"), UnorderedElementsAre(L"P.data", L"b.bin"));
}

// A link to a file, which anyone may put at a name below the base folder, leads wherever its maker chose. Where the
// system opens the target through it, only the name of what was opened tells it.
TEST_F(LowRightsStorageTest, NeitherReadsWritesNorDeletesThroughALinkToAFile)
{
    const Outside outside;
    const CVString data = UserFolder() + L"\\F";
    // A link whose target is missing must not have it made. The INI file may take the link's place: what matters is
    // where nothing may land.
    const struct
    {
        CVString target;
        bool refused;
    } cases[] = {{outside.File(), true}, {outside.Folder() + L"\\missing.data", false}};
    for (const auto& [target, refused] : cases)
    {
        LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
        ASSERT_TRUE(storage.SetLowRightsDataValues(L"b", Bytes("b"), false, nullptr, L".bin"));
        for (const CVString& file : {data + L"\\P.data", data + L"\\b.bin"})
        {
            RemoveTree(file);
            LinkFile(file, target);
        }

        EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 9), 9) << target;
        EXPECT_EQ(storage.GetLowRightsDataValues(L"b", Bytes("d"), false, 0, nullptr, L".bin"), Bytes("d")) << target;
        EXPECT_EQ(storage.GetLowRightsDataValuesFromFile(L"b", FILE_SHARE_READ, 0, 1, Bytes("d"), nullptr, L".bin"),
                  Bytes("d"))
            << target;
        // A whole blob replaces a dangling link as an entry, in the held folder; after that the name is its own.
        ByteBuffer scrambled = Bytes("x");
        EXPECT_FALSE(refused && storage.SetLowRightsDataValues(L"b", Bytes("x"), false, nullptr, L".bin")) << target;
        EXPECT_FALSE(refused && storage.SetEncryptedLowRightsDataValuesToFile(L"b", scrambled, nullptr, L".bin"))
            << target;
        EXPECT_FALSE(refused &&
                     storage.SetLowRightsDataValuesToFile(L"b", FILE_SHARE_READ, 0, 1, Bytes("x"), nullptr, L".bin"))
            << target;
        const bool written = storage.SetLongValue(nullptr, L"k", 1);
        EXPECT_FALSE(refused && written) << target;
        storage.DeleteValue(nullptr, L"k");
        storage.DeleteKey(nullptr);
        storage.DeleteLowRightsData(L"b", nullptr, L".bin");
        storage.DeleteLowRightsData();
        EXPECT_TRUE(outside.IsUntouched()) << target;
        // A deletion removes at most the link itself.
        storage.DeleteLowRightsStorageFolder(false, true);
        EXPECT_TRUE(outside.IsUntouched()) << target;
        RemoveTree(data);
    }
}

CHILD_ROUTINE(ProbeTheDisk)
{
    EXPECT_FALSE(LowRightsStorage(L"P", L"F", nullptr, nullptr, nullptr).IsDiskReadOnly());
}

// Anyone may take the probe's name first. Since the probe is made once a process, each goes beside it in a process of
// its own, through nothing found there, and leaves nothing of its own.
TEST_F(LowRightsStorageTest, ProbesTheDiskBesideWhatTookTheProbesName)
{
    const Outside outside;
    const CVString base = m_oCommon.LowIntegrityBase();
    const CVString probe = base + L"\\WriteTest.data";
    const std::function<void()> plant[] = {
        [&] { MakeFolder(probe); },
        [&] { ASSERT_TRUE(::CreateHardLinkW(probe, outside.File(), nullptr)); },
        [&] { LinkFile(probe, outside.File()); },
        [&] { LinkFolder(probe, outside.Folder()); },
    };
    MakeFolder(base);
    for (const auto& make : plant)
    {
        make();
        RunInChild(ProbeTheDisk);
        EXPECT_TRUE(outside.IsUntouched());
        EXPECT_THAT(NamesIn(base), UnorderedElementsAre(L"WriteTest.data", Owner()));
        RemoveTree(probe);
    }
}

// A link whose target is missing, put in the user's new folder the moment it is made: the copy makes nothing there.
TEST_F(LowRightsStorageTest, CopiesNoPortThroughADanglingLink)
{
    const TestPrinter printer;
    WriteBytes(User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name() + L"\\PrinterPorts\\port.data",
               Bytes("port"));
    const CVString user = UserFolder() + L'\\' + printer.Name();
    const TempFolder outside;
    bool planted = false;
    const auto making =
        SWAP_IMPORT(NtCreateFile, [&](HANDLE* handle, ACCESS_MASK access, OBJECT_ATTRIBUTES* object,
                                      IO_STATUS_BLOCK* io, LARGE_INTEGER* size, ULONG attributes, ULONG share,
                                      ULONG disposition, ULONG options, void* extended, ULONG extendedLength) {
            const NTSTATUS result = ::NtCreateFile(handle, access, object, io, size, attributes, share, disposition,
                                                   options, extended, extendedLength);
            // The copy is made in a new folder beside, which then takes the ports folder's name. The link is planted
            // there however the folder was made, so that only what the copy does at the link decides the test.
            const CVString name(object->ObjectName->Buffer, object->ObjectName->Length / sizeof(wchar_t));
            if (!planted && NT_SUCCESS(result) && (options & FILE_DIRECTORY_FILE) && name.Find(L"~replace-") == 0)
            {
                planted = true;
                LinkFile(user + L'\\' + name + L"\\port.data", outside / L"made.data");
            }
            return result;
        });
    EXPECT_FALSE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
    EXPECT_TRUE(planted);
    EXPECT_TRUE(HoldsNothing(outside.Path()));
}

TEST_F(LowRightsStorageTest, HoldsBothTreesWhileItCopiesThePrinterPorts)
{
    const TestPrinter printer;
    const CVString spooler = User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name();
    const CVString user = UserFolder() + L'\\' + printer.Name();
    WriteBytes(spooler + L"\\PrinterPorts\\port.data", Bytes("port"));
    WriteBytes(spooler + L"\\PrinterPorts\\sub\\deep.data", Bytes("deep"));
    const Outside outside;
    Intruder intruder(outside.Folder(), outside.File());
    // A file is opened once the folders above it, and those it is copied into, are held and checked.
    const auto opening = SWAP_IMPORT(CreateFileW, [&](const wchar_t* path, auto... rest) {
        if (IsInside(path, spooler) && CVString(path).Right(5) == L".data")
        {
            std::vector<CVString> checked{UserFolder()};
            for (CVString level = path;
                 (level = level.Left(level.ReverseFind(L'\\'))).GetLength() >= spooler.GetLength();)
                checked.insert(checked.end(), {level, user + level.Mid(spooler.GetLength())});
            intruder.TryToTakeOver(checked);
        }
        return ::CreateFileW(path, rest...);
    });
    EXPECT_TRUE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
    EXPECT_THAT(intruder.Taken(), IsEmpty());
    EXPECT_EQ(ReadBytes(user + L"\\PrinterPorts\\port.data"), Bytes("port"));
    EXPECT_EQ(ReadBytes(user + L"\\PrinterPorts\\sub\\deep.data"), Bytes("deep"));
    EXPECT_TRUE(outside.IsUntouched());
}

// A reader of the user's folder finds no copy until the copy is whole; meanwhile it is filled beside, held like the
// folders it goes into. What a writer of the spooler's tree is still filling is not copied.
TEST_F(LowRightsStorageTest, PutsTheCopyOfThePrinterPortsInPlaceWhole)
{
    const TestPrinter printer;
    const CVString spooler = User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name() + L"\\PrinterPorts";
    const CVString user = UserFolder() + L'\\' + printer.Name();
    WriteBytes(spooler + L"\\port.data", Bytes("port"));
    WriteBytes(spooler + L"\\sub\\deep.data", Bytes("deep"));
    WriteBytes(spooler + L"\\~replace-1-2-3.tmp", Bytes("half"));
    const Outside outside;
    Intruder intruder(outside.Folder(), outside.File());
    bool seenBeforeItWasWhole = false;
    const auto opening = SWAP_IMPORT(CreateFileW, [&](const wchar_t* path, auto... rest) {
        if (IsInside(path, spooler))
        {
            seenBeforeItWasWhole = seenBeforeItWasWhole || Exists(user + L"\\PrinterPorts");
            std::vector<CVString> beside;
            for (const CVString& name : NamesIn(user))
                beside.push_back(user + L'\\' + name);
            intruder.TryToTakeOver(beside);
        }
        return ::CreateFileW(path, rest...);
    });
    EXPECT_TRUE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
    EXPECT_FALSE(seenBeforeItWasWhole);
    EXPECT_THAT(intruder.Taken(), IsEmpty());
    EXPECT_THAT(NamesIn(user), UnorderedElementsAre(L"PrinterPorts"));
    EXPECT_THAT(NamesIn(user + L"\\PrinterPorts"), UnorderedElementsAre(L"port.data", L"sub"));
    EXPECT_EQ(ReadBytes(user + L"\\PrinterPorts\\sub\\deep.data"), Bytes("deep"));
    EXPECT_TRUE(outside.IsUntouched());
}

// Inside the spooler's tree, too, anyone may have put a link or another name of a file: the copy stops, and leaves
// the user nothing that looks like a finished copy.
TEST_F(LowRightsStorageTest, CopiesNoPortsThroughALinkOrAFileWithAnotherName)
{
    const TestPrinter printer;
    const CVString ports = User::GetSpoolersLowIntegrityFolderPath(true) + printer.Name() + L"\\PrinterPorts";
    const Outside outside;
    const std::function<void()> plant[] = {
        [&] { LinkFolder(ports + L"\\sub", outside.Folder()); },
        [&] { ASSERT_TRUE(::CreateHardLinkW(ports + L"\\other.data", outside.File(), nullptr)); },
    };
    for (const auto& make : plant)
    {
        WriteBytes(ports + L"\\port.data", Bytes("port"));
        make();
        EXPECT_FALSE(LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(printer.Handle()));
        EXPECT_FALSE(Exists(UserFolder() + L'\\' + printer.Name() + L"\\PrinterPorts"));
        EXPECT_TRUE(outside.IsUntouched());
        RemoveTree(ports);
    }
}

} // namespace
