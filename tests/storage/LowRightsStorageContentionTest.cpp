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
    // The value file of a storage of printer "P" and folder "F".
    CVString ValueFile() const
    {
        return m_oCommon.LowIntegrityBase() + L'\\' + ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner() +
               LR"(\F\P.data)";
    }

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

// A writer holds the version that it has just put in place, with the right to delete it, until it lets go: here for
// longer than a pin asks again, but within the bound of the blob's lock. A reader meanwhile waits its turn and finds
// the new version, instead of being refused and taking the blob for a missing one.
TEST_F(LowRightsStorageContentionTest, AReaderWaitsForTheReplacementOfABlob)
{
    constexpr DWORD kdwHeldMilliseconds = 2'500;
    const struct
    {
        const char* reader;
        std::function<bool(LowRightsStorage&, const ByteBuffer&)> findsTheNewVersion;
    } cases[] = {
        {"read",
         [](LowRightsStorage& storage, const ByteBuffer& version) {
             return storage.GetLowRightsDataValues(L"b", {}, false, 0, nullptr, L".bin") == version;
         }},
        {"existence", [](LowRightsStorage& storage,
                         const ByteBuffer&) { return storage.DoesLowRightsDataExist(nullptr, L"b.bin"); }},
    };
    LowRightsStorage writer(L"P", L"F", nullptr, nullptr, nullptr);
    LowRightsStorage reader(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(writer.SetLowRightsDataValues(L"b", Bytes("old"), false, nullptr, L".bin"));
    for (const auto& [name, findsTheNewVersion] : cases)
    {
        const ByteBuffer version = Bytes(name);
        const win32::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        bool found = false;
        std::jthread reading;
        const auto renaming = SWAP_IMPORT(NtSetInformationFile, [&](auto... arguments) {
            const NTSTATUS result = ::NtSetInformationFile(arguments...);
            if (NT_SUCCESS(result) && !reading.joinable())
            {
                reading = std::jthread([&] {
                    found = findsTheNewVersion(reader, version);
                    ::SetEvent(done.Get());
                });
                ::WaitForSingleObject(done.Get(), kdwHeldMilliseconds);
            }
            return result;
        });
        EXPECT_TRUE(writer.SetLowRightsDataValues(L"b", version, false, nullptr, L".bin")) << name;
        ASSERT_TRUE(reading.joinable()) << name;
        reading.join();
        EXPECT_TRUE(found) << name;
    }
}

} // namespace
