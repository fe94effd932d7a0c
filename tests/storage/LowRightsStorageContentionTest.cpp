// Another process holding a folder or a file of the low-rights storage for a moment leaves no lasting mark: no
// process stays read-only for it, no stored value is lost, and no reader is turned away.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/security/ResourceAccessControl.h"
#include "environment/security/User.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <winternl.h>

namespace
{

constexpr NTSTATUS klSharingViolation = static_cast<NTSTATUS>(0xC0000043);

CVString RawText(const CVString& file, const wchar_t* section, const wchar_t* key)
{
    wchar_t text[1024] = {};
    ::GetPrivateProfileStringW(section, key, L"<none>", text, 1024, file);
    return text;
}

// The one name that an opening relative to a folder asks for.
CVString NameOf(const OBJECT_ATTRIBUTES* attributes)
{
    const UNICODE_STRING* name = attributes ? attributes->ObjectName : nullptr;
    if (!name || !name->Buffer)
        return {};
    return CVString(name->Buffer, name->Length / static_cast<int>(sizeof(wchar_t)));
}

// Held open without sharing, so that nobody else, this process included, may open the entry meanwhile.
win32::UniqueHandle HoldWithoutSharing(const CVString& path)
{
    return win32::UniqueHandle(::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

class LowRightsStorageContentionTest : public testing::Test
{
protected:
    // The folder of a storage of printer "P" and folder "F", which holds its value file and its blobs.
    CVString Folder() const
    {
        return m_oCommon.LowIntegrityBase() + L'\\' + ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner() +
               L"\\F";
    }
    CVString ValueFile() const { return Folder() + L"\\P.data"; }

    IsolatedCommonData m_oCommon;
};

TEST_F(LowRightsStorageContentionTest, AMomentsHoldOfTheBaseFolderLeavesLaterStoragesWritable)
{
    ASSERT_TRUE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl());
    {
        const win32::UniqueHandle hold = HoldWithoutSharing(m_oCommon.LowIntegrityBase());
        ASSERT_TRUE(hold);
        LowRightsStorage held(L"P", L"F", nullptr, nullptr, nullptr);
        EXPECT_TRUE(held.IsReadOnly());
        EXPECT_FALSE(held.SetLongValue(nullptr, L"k", 1));
    }
    LowRightsStorage later(L"P", L"F", nullptr, nullptr, nullptr);
    EXPECT_FALSE(later.IsReadOnly());
    EXPECT_TRUE(later.SetLongValue(nullptr, L"k", 2));
    EXPECT_EQ(later.GetLongValue(nullptr, L"k", 0), 2);
}

// A backup program holds the value file without sharing while the destructor looks at it, and lets go as soon as
// the destructor has been refused it and goes on: a file that could not be read is not taken for an empty one.
TEST_F(LowRightsStorageContentionTest, AValueFileThatCannotBeReadForAMomentKeepsItsKeys)
{
    std::optional<LowRightsStorage> storage(std::in_place, L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage->SetLongValue(nullptr, L"k", 7));
    win32::UniqueHandle hold = HoldWithoutSharing(ValueFile());
    ASSERT_TRUE(hold);
    bool refused = false;
    const auto opening = SWAP_IMPORT(NtCreateFile, [&](auto handle, auto access, auto attributes, auto... rest) {
        const bool valueFile = NameOf(attributes).CompareNoCase(L"P.data") == 0;
        if (refused && !valueFile)
            hold.Reset();
        const NTSTATUS result = ::NtCreateFile(handle, access, attributes, rest...);
        refused = refused || (valueFile && result == klSharingViolation);
        return result;
    });
    storage.reset();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(hold);
    EXPECT_EQ(RawText(ValueFile(), L"Data", L"k"), L"7");
}

// Another process locks the value file's bytes while the destructor looks at it: the file is held, but its read is
// refused, as Windows refuses a read under another's byte-range lock. A file that could not be read is not taken for
// one without keys.
TEST_F(LowRightsStorageContentionTest, AValueFileWhoseBytesCannotBeReadKeepsItsKeys)
{
    std::optional<LowRightsStorage> storage(std::in_place, L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage->SetLongValue(nullptr, L"k", 7));
    // Wine does not apply byte-range locks to reads, so the refusal is made here.
    int refused = 0;
    const auto reading = SWAP_IMPORT(ReadFile, [&](HANDLE file, auto... rest) {
        wchar_t name[MAX_PATH] = {};
        ::GetFinalPathNameByHandleW(file, name, MAX_PATH, FILE_NAME_NORMALIZED);
        if (std::wstring_view(name).ends_with(L"\\P.data"))
        {
            ++refused;
            ::SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
        return ::ReadFile(file, rest...);
    });
    storage.reset();
    EXPECT_GT(refused, 0);
    EXPECT_EQ(RawText(ValueFile(), L"Data", L"k"), L"7");
}

// Another user moves the emptied value file aside and a full one into its place, right before the library asks for
// the right to delete the file: what is deleted is only ever the file that was found without keys.
TEST_F(LowRightsStorageContentionTest, AValueFileSwappedInBeforeItsDeletionKeepsItsKeys)
{
    std::optional<LowRightsStorage> storage(std::in_place, L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage->SetLongValue(nullptr, L"k", 1));
    ASSERT_TRUE(storage->DeleteValue(nullptr, L"k"));
    const CVString full = m_oCommon / L"full.data";
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Data", L"k", L"7", full));
    bool swapped = false;
    const auto opening = SWAP_IMPORT(NtCreateFile, [&](auto handle, ACCESS_MASK access, auto attributes, auto... rest) {
        if (!swapped && (access & DELETE) && NameOf(attributes).CompareNoCase(L"P.data") == 0)
        {
            swapped = ::MoveFileExW(ValueFile(), m_oCommon / L"emptied.data", 0) && ::MoveFileExW(full, ValueFile(), 0);
        }
        return ::NtCreateFile(handle, access, attributes, rest...);
    });
    storage.reset();
    EXPECT_TRUE(swapped);
    EXPECT_EQ(RawText(ValueFile(), L"Data", L"k"), L"7");
}

// Another user moves the checked file aside and one of its own into its place, right before the library opens the
// name again: a deletion checks and deletes through one handle, so that what goes is only ever the file that it
// checked.
TEST_F(LowRightsStorageContentionTest, ADeletionLeavesAFileSwappedInAfterItsCheck)
{
    const struct
    {
        const char* form;
        const wchar_t* name;
        std::function<bool(LowRightsStorage&)> make;
        std::function<bool(LowRightsStorage&)> remove;
    } cases[] = {
        {"blob", L"b.bin",
         [](LowRightsStorage& storage) {
             return storage.SetLowRightsDataValues(L"b", Bytes("checked"), false, nullptr, L".bin");
         },
         [](LowRightsStorage& storage) { return storage.DeleteLowRightsData(L"b", nullptr, L".bin"); }},
        {"value file", L"P.data", [](LowRightsStorage& storage) { return storage.SetLongValue(nullptr, L"k", 1); },
         [](LowRightsStorage& storage) { return storage.DeleteLowRightsData(); }},
    };
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    for (const auto& [form, name, make, remove] : cases)
    {
        ASSERT_TRUE(make(storage)) << form;
        const CVString path = Folder() + L'\\' + name;
        const CVString others = m_oCommon / (CVString(name) + L".others");
        WriteBytes(others, Bytes("another user's"));
        bool checked = false;
        bool swapped = false;
        const auto opening = SWAP_IMPORT(NtCreateFile, [&](auto handle, auto access, auto attributes, auto... rest) {
            const bool named = NameOf(attributes).CompareNoCase(name) == 0;
            if (named && checked && !swapped)
            {
                swapped = ::MoveFileExW(path, m_oCommon / (CVString(name) + L".checked"), 0) &&
                          ::MoveFileExW(others, path, 0);
            }
            const NTSTATUS result = ::NtCreateFile(handle, access, attributes, rest...);
            checked = checked || (named && NT_SUCCESS(result));
            return result;
        });
        EXPECT_TRUE(remove(storage)) << form;
        const CVString kept = swapped ? path : others;
        EXPECT_EQ(Exists(kept) ? ReadBytes(kept) : ByteBuffer(), Bytes("another user's"))
            << form << (swapped ? ", swapped in" : "");
    }
}

// A writer holds the version that it has just put in place, with the right to delete it, until it lets go: here for
// longer than a pin asks again, but within the bound of the blob's lock. A call on the blob meanwhile waits its turn
// and works on the new version, instead of being refused: a reader would take the blob for a missing one, and a
// ranged write or a deletion would fail.
TEST_F(LowRightsStorageContentionTest, CallsOnABlobWaitForItsReplacement)
{
    constexpr DWORD kdwHeldMilliseconds = 2'500;
    const ByteBuffer none = Bytes("<none>");
    const struct
    {
        const char* call;
        std::function<bool(LowRightsStorage&, const ByteBuffer&)> worksOnTheNewVersion;
        // What the blob holds once both are done; given the new version.
        std::function<ByteBuffer(const ByteBuffer&)> stored;
    } cases[] = {
        {"read",
         [](LowRightsStorage& storage, const ByteBuffer& version) {
             return storage.GetLowRightsDataValues(L"b", {}, false, 0, nullptr, L".bin") == version;
         },
         std::identity()},
        {"existence",
         [](LowRightsStorage& storage, const ByteBuffer&) { return storage.DoesLowRightsDataExist(nullptr, L"b.bin"); },
         std::identity()},
        {"ranged read",
         [](LowRightsStorage& storage, const ByteBuffer& version) {
             return storage.GetLowRightsDataValuesFromFile(L"b", FILE_SHARE_READ, 1, version.size() - 1, {}, nullptr,
                                                           L".bin") == ByteBuffer(version.begin() + 1, version.end());
         },
         std::identity()},
        {"ranged write",
         [](LowRightsStorage& storage, const ByteBuffer&) {
             return storage.SetLowRightsDataValuesToFile(L"b", FILE_SHARE_READ, 0, 1, Bytes("R"), nullptr, L".bin");
         },
         [](const ByteBuffer& version) {
             ByteBuffer written = version;
             written[0] = 'R';
             return written;
         }},
        {"deletion",
         [](LowRightsStorage& storage, const ByteBuffer&) {
             return storage.DeleteLowRightsData(L"b", nullptr, L".bin");
         },
         [&](const ByteBuffer&) { return none; }},
    };
    LowRightsStorage writer(L"P", L"F", nullptr, nullptr, nullptr);
    LowRightsStorage other(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(writer.SetLowRightsDataValues(L"b", Bytes("old"), false, nullptr, L".bin"));
    for (const auto& [call, worksOnTheNewVersion, stored] : cases)
    {
        const ByteBuffer version = Bytes(call);
        const win32::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        bool worked = false;
        std::jthread calling;
        const auto renaming = SWAP_IMPORT(NtSetInformationFile, [&](auto... arguments) {
            const NTSTATUS result = ::NtSetInformationFile(arguments...);
            if (NT_SUCCESS(result) && !calling.joinable())
            {
                calling = std::jthread([&] {
                    worked = worksOnTheNewVersion(other, version);
                    ::SetEvent(done.Get());
                });
                ::WaitForSingleObject(done.Get(), kdwHeldMilliseconds);
            }
            return result;
        });
        EXPECT_TRUE(writer.SetLowRightsDataValues(L"b", version, false, nullptr, L".bin")) << call;
        ASSERT_TRUE(calling.joinable()) << call;
        calling.join();
        EXPECT_TRUE(worked) << call;
        EXPECT_EQ(writer.GetLowRightsDataValues(L"b", none, false, 0, nullptr, L".bin"), stored(version)) << call;
    }
}

} // namespace
