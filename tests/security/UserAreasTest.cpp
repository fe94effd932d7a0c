#include "environment/security/ResourceAccessControl.h"
#include "environment/security/User.h"
#include "security/SecurityRecorder.h"
#include "support/Impersonation.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <functional>
#include <optional>
#include <winternl.h>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

const CVString kcsArea = L"Software\\Vorla\\PrinterDriver\\V5.0\\";
const CVString kcsKey = kcsArea + L"Key";

CVString Owner()
{
    return ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner();
}

// Records, for each value written, whether the client wrote it.
ImportSwap RecordWriters(const ImpersonatedClient& client, std::vector<bool>& asClient)
{
    return SWAP_IMPORT(RegSetValueExW, [&](auto... arguments) {
        asClient.push_back(client.IsOnThread());
        return ::RegSetValueExW(arguments...);
    });
}

class UserRegistry : public testing::Test
{
    const IsolatedRegistry m_oRegistry;
};

TEST_F(UserRegistry, BuildsPathsByComponentVersionAndMode)
{
    User user(L"Fax");
    EXPECT_EQ(user.BuildRegistryPath(L"Key", false, false), L"Software\\Vorla\\Fax\\Key");
    EXPECT_EQ(user.BuildRegistryPath(L"", true, false), L"Software\\Vorla\\Fax\\V5.0\\");
    EXPECT_EQ(user.BuildRegistryPath(L"Key", false, true), kcsArea + L"Low\\S-1-5-XX\\Key");
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    user.SetRegComponent(L"Scan");
    EXPECT_EQ(user.BuildRegistryPath(L"Key", true, false), kcsArea + L"Low\\" + Owner() + L"\\Key");
    EXPECT_EQ(user.BuildRegistryPath(L"Key", false, false), L"Software\\Vorla\\Scan\\Key");
    EXPECT_EQ(User::GetUserBasePathFromRegistry(true), kcsArea);
}

TEST_F(UserRegistry, StoresEachTypeInItsFormatAndReadsItBack)
{
    const User user;
    user.StoreUserDataStringInRegistry(L"Key", L"text", false, L"abc", true);
    user.StoreUserDataLongInRegistry(L"Key", L"long", false, -2, true);
    user.StoreUserDataBooleanInRegistry(L"Key", L"bool", false, true, true);
    user.StoreUserDataBytesInRegistry(L"Key", L"bytes", false, Hex("00 FF"), true);
    user.StoreDataStringInHklmRegistry(L"Key", L"text", false, L"machine", true);
    user.StoreDataLongInHklmRegistry(L"Key", L"long", false, 9, true);

    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"text"), RegText(L"abc"));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"long"), RegDword(0xFFFFFFFE));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"bool"), RegBinary(Hex("01")));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"bytes"), RegBinary(Hex("00 FF")));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsKey, L"text"), RegText(L"machine"));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsKey, L"long"), RegDword(9));

    // Without the version there is no such key.
    for (const bool found : {true, false})
    {
        EXPECT_EQ(user.GetUserDataStringFromRegistry(L"Key", L"text", L"none", found), found ? L"abc" : L"none");
        EXPECT_EQ(user.GetUserDataLongFromRegistry(L"Key", L"long", 5, found), found ? -2 : 5);
        EXPECT_EQ(user.GetUserDataBooleanFromRegistry(L"Key", L"bool", false, found), found);
        EXPECT_EQ(user.GetUserDataBytesFromRegistry(L"Key", L"bytes", Hex("05"), found, false),
                  Hex(found ? "00 FF" : "05"));
        EXPECT_EQ(user.GetDataStringFromHklmRegistry(L"Key", L"text", L"none", found), found ? L"machine" : L"none");
        EXPECT_EQ(user.GetDataLongFromHklmRegistry(L"Key", L"long", 5, found), found ? 9 : 5);
        EXPECT_EQ(user.DoesUserDataExistInRegistry(L"Key", L"bool", found, false), found);
    }
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(L"Key", L"other", true, false));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Vorla\\PrinterDriver\\Key"));
}

TEST_F(UserRegistry, ReturnsToTheChosenRootAfterLowIntegrityMode)
{
    const win32::UniqueKey chosen = MakeKey(HKEY_CURRENT_USER, L"Chosen");
    User user;
    user.SetHKEY(chosen.Get());
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    user.StoreUserDataLongInRegistry(L"Key", L"n", false, 1, true);
    user.SetUseLowIntegrityAccessibleRegistryKey(false);
    user.StoreUserDataLongInRegistry(L"Key", L"n", false, 2, true);
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsArea + L"Low\\" + Owner() + L"\\Key", L"n"), RegDword(1));
    EXPECT_EQ(ReadRegistry(chosen.Get(), kcsKey, L"n"), RegDword(2));
}

TEST_F(UserRegistry, ListsAndDeletes)
{
    const User user;
    std::vector<CVString> names{L"old"};
    user.EnumUserKeyNames(L"Key", names, true);
    EXPECT_THAT(names, IsEmpty());
    user.DeleteUserDataInRegistry(L"Key\\Sub", L"n", true);
    user.EnumUserKeyNames(L"Key", names, true);
    EXPECT_THAT(names, ElementsAre(L"Sub"));

    WriteRegistry(HKEY_CURRENT_USER, kcsKey, L"a", RegDword(1));
    WriteRegistry(HKEY_CURRENT_USER, kcsKey, L"b", RegDword(1));
    user.DeleteUserDataInRegistry(L"Key", L"a", true);
    user.DeleteUserKeyInRegistry(L"Key", true);
    user.EnumUserValueNames(L"Key", names, true);
    EXPECT_THAT(names, ElementsAre(L"b"));
    user.DeleteUserKeyInRegistry(L"Key\\Sub", true);
    user.DeleteUserKeyInRegistry(L"Key", true);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kcsKey));
}

TEST_F(UserRegistry, SwallowsRegistryFailuresButCanTellOfAFailedStore)
{
    const User user;
    EXPECT_TRUE(user.TryStoreUserDataBytesInRegistry(L"Key", L"n", Hex("01000000"), true));
    const auto fail = [](auto...) { return ERROR_REGISTRY_IO_FAILED; };
    const auto reads = SWAP_IMPORT(RegQueryValueExW, fail);
    const auto writes = SWAP_IMPORT(RegSetValueExW, fail);
    EXPECT_EQ(user.GetUserDataLongFromRegistry(L"Key", L"n", 5, true), 5);
    EXPECT_FALSE(user.TryStoreUserDataBytesInRegistry(L"Key", L"n", Hex("02"), true));
    const auto creates = SWAP_IMPORT(RegCreateKeyExW, fail);
    EXPECT_NO_THROW(user.StoreUserDataLongInRegistry(L"Key", L"n", false, 1, true));
}

TEST_F(UserRegistry, WorksBelowTheMachineKeyAsTheSpoolerAndGivesTheClientBack)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    std::vector<bool> asClient;
    const auto writes = RecordWriters(client, asClient);
    User().StoreUserDataBytesInRegistry(L"Key", L"short", false, Hex("01"), true);
    User(HKEY_CURRENT_USER, L"PrinterDriver").StoreUserDataLongInRegistry(L"Key", L"n", false, 2, true);
    EXPECT_THAT(asClient, ElementsAre(false, true));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsKey, L"short"), RegBinary(Hex("01")));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"short"), std::nullopt);

    EXPECT_THROW(User().GetUserDataLongFromRegistry(L"Key", L"short", 0, true),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_TRUE(client.IsOnThread());

    // The spooler's own account is Local System, and that is whose low-integrity key it uses.
    const auto accounts = SWAP_IMPORT(ConvertSidToStringSidW, [&](PSID sid, wchar_t** text) {
        SID system{SID_REVISION, 1, {SECURITY_NT_AUTHORITY}, {SECURITY_LOCAL_SYSTEM_RID}};
        return ::ConvertSidToStringSidW(client.IsOnThread() ? sid : &system, text);
    });
    User low;
    low.SetUseLowIntegrityAccessibleRegistryKey(true);
    low.StoreUserDataBytesInRegistry(L"Key", L"n", false, Hex("03"), true);
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsArea + L"Low\\S-1-5-XX\\Key", L"n"), RegBinary(Hex("03")));
    EXPECT_EQ(User().GetUserDataBytesFromRegistry(L"Key", L"n", {}, true, true), Hex("03"));
    EXPECT_TRUE(User().DoesUserDataExistInRegistry(L"Key", L"n", true, true));
}

TEST_F(UserRegistry, KeepsAnApplicationsClientInItsOwnHive)
{
    const ImpersonatedClient client;
    std::vector<bool> asClient;
    const auto writes = RecordWriters(client, asClient);
    User().StoreUserDataBytesInRegistry(L"Key", L"short", false, Hex("01"), true);
    EXPECT_THAT(asClient, ElementsAre(true));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsKey, L"short"), RegBinary(Hex("01")));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kcsKey, L"short"), std::nullopt);

    EXPECT_THROW(User().GetUserDataLongFromRegistry(L"Key", L"short", 0, true),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_TRUE(client.IsOnThread());
}

TEST_F(UserRegistry, LeavesNoHandleBehindInAThousandOperations)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    User user;
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    const auto work = [&] {
        std::vector<CVString> names;
        user.StoreUserDataLongInRegistry(L"Key", L"n", false, 1, true);
        EXPECT_EQ(user.GetUserDataLongFromRegistry(L"Key", L"n", 0, true), 1);
        user.EnumUserValueNames(L"Key", names, true);
        user.DeleteUserDataInRegistry(L"Key", L"n", true);
        user.DeleteUserKeyInRegistry(L"Key", true);
    };
    work();
    const int handles = OpenHandleCount();
    for (int round = 0; round < 200; ++round)
        work();
    EXPECT_EQ(OpenHandleCount(), handles);
}

// Any user may make a link below the low-integrity key, at another user's key or at any key below it.
TEST_F(UserRegistry, NeitherStoresNorReadsNorDeletesThroughALinkBelowTheLowIntegrityKey)
{
    const TargetKey target(L"Key");
    const CVString owner = kcsArea + L"Low\\" + Owner();
    const struct
    {
        CVString link;
        CVString leadsTo;
    } cases[] = {
        {owner, target.Path()},
        {owner + L"\\Key", target.Path()},
        {owner + L"\\Key", target.Path() + L"\\missing"},
    };
    User user;
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    for (const auto& [at, leadsTo] : cases)
    {
        const KeyLink link(HKEY_LOCAL_MACHINE, at, leadsTo);
        user.StoreUserDataStringInRegistry(L"Key", L"text", false, L"abc", true);
        EXPECT_FALSE(user.TryStoreUserDataBytesInRegistry(L"Key\\Sub", L"bytes", Hex("01"), true));
        EXPECT_EQ(user.GetUserDataLongFromRegistry(L"Key", L"v", 7, true), 7);
        EXPECT_EQ(user.GetUserDataLongFromRegistry(L"Key", L"w", 7, true), 7);
        EXPECT_FALSE(user.DoesUserDataExistInRegistry(L"Key", L"v", true, false));
        std::vector<CVString> names;
        user.EnumUserKeyNames(L"Key", names, true);
        EXPECT_THAT(names, IsEmpty());
        user.DeleteUserDataInRegistry(L"Key", L"w", true);
        user.DeleteUserKeyInRegistry(L"Key", true);
        EXPECT_TRUE(target.IsUntouched()) << at.GetLpcwstr() << " -> " << leadsTo.GetLpcwstr();
    }
}

// A link made at a missing key's name, after the key was found missing and before it is made.
TEST_F(UserRegistry, MakesAMissingKeyWithoutFollowingALinkMadeAtItsNameMeanwhile)
{
    const TargetKey target;
    const CVString owner = kcsArea + L"Low\\" + Owner();
    MakeKey(HKEY_LOCAL_MACHINE, owner);
    std::optional<KeyLink> link;
    const auto racing = SWAP_IMPORT(RegCreateKeyExW, [&](HKEY parent, const wchar_t* name, auto... arguments) {
        if (!link && name && CVString(name) == L"Key")
            link.emplace(HKEY_LOCAL_MACHINE, owner + L"\\Key", target.Path() + L"\\missing");
        return ::RegCreateKeyExW(parent, name, arguments...);
    });
    User user;
    user.SetUseLowIntegrityAccessibleRegistryKey(true);
    EXPECT_FALSE(user.TryStoreUserDataBytesInRegistry(L"Key", L"bytes", Hex("01"), true));
    EXPECT_TRUE(link && link->Exists());
    EXPECT_TRUE(target.IsUntouched());
}

TEST_F(UserRegistry, OpensTheLowIntegrityKeyToAllUsers)
{
    {
        const auto refused = SWAP_IMPORT(RegCreateKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
        EXPECT_FALSE(User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl());
        EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    }
    EXPECT_TRUE(User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl());
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kcsArea + L"Low"));

    SecurityRecorder key(L"D:(A;;0x1;;;SY)");
    EXPECT_TRUE(User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl());
    EXPECT_THAT(key.Dacl(),
                UnorderedElementsAre(L"0 0 1 S-1-5-18", L"0 3 C003001F S-1-5-32-545", L"0 3 C003001F S-1-5-20"));
    EXPECT_THAT(key.Label(), ElementsAre(L"11 3 1 S-1-16-4096"));
}

TEST(UserFolders, AreNamedWithoutTouchingTheDiskAndMadeOnRequestWithTheirRights)
{
    const IsolatedCommonData common;
    const CVString base = common.Path() + L"\\Vorla\\PrinterDriver\\V5.0\\Low";
    SecurityRecorder folder(L"D:(A;;0x1;;;SY)");
    EXPECT_EQ(User::GetBaseLowIntegrityFolderPathCreatedAtInstallOld(true), base + L"\\");
    EXPECT_EQ(User::GetCurrentUsersLowIntegrityFolderPath(false, false), base + L"2\\" + Owner());
    EXPECT_FALSE(Exists(common.Path() + L"\\Vorla"));

    EXPECT_EQ(User::GetCurrentUsersLowIntegrityFolderPath(true, true), base + L"2\\" + Owner() + L"\\");
    EXPECT_EQ(User::GetSpoolersLowIntegrityFolderPath(true), base + L"2\\S-1-5-XX\\");
    EXPECT_TRUE(Exists(base + L"2\\" + Owner()) && Exists(base + L"2\\S-1-5-XX"));
    EXPECT_THAT(folder.Dacl(),
                UnorderedElementsAre(L"0 0 1 S-1-5-18", L"0 3 1301DF S-1-5-32-545", L"0 3 1301DF S-1-5-20"));
    EXPECT_THAT(folder.Label(), ElementsAre(L"11 3 1 S-1-16-4096"));
    EXPECT_EQ(folder.Writes().size(), 2u) << "an existing base folder is left as it is";
}

CHILD_ROUTINE(CreateTheBaseFolder)
{
    EXPECT_TRUE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl());
}

TEST(UserFolders, AreSharedWithTheSpoolerAndReportAFailedGrant)
{
    const IsolatedCommonData common;
    RunInChild(CreateTheBaseFolder, SpoolerProcess());
    EXPECT_TRUE(Exists(common.LowIntegrityBase()));

    int calls = 0;
    const auto first = SWAP_IMPORT(SetSecurityInfo, [&](auto...) { return calls++ ? ERROR_SUCCESS : ERROR_DISK_FULL; });
    EXPECT_FALSE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl());
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_DISK_FULL});
    EXPECT_EQ(calls, 2);
}

// On a machine where the driver has not made its folders yet, any user may make them first, as links.
TEST(UserFolders, MakeAndGrantNothingThroughALinkOnTheWayToTheBaseFolder)
{
    for (const wchar_t* link :
         {L"Vorla", L"Vorla\\PrinterDriver", L"Vorla\\PrinterDriver\\V5.0", L"Vorla\\PrinterDriver\\V5.0\\Low2"})
    {
        const TempFolder target;
        const IsolatedCommonData common;
        LinkFolder(common / link, target.Path());
        SecurityRecorder folder(L"D:(A;;0x1;;;SY)");
        EXPECT_FALSE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl()) << link;
        EXPECT_THROW(User::GetCurrentUsersLowIntegrityFolderPath(true, false), ExceptionUserFailure) << link;
        EXPECT_THAT(folder.Writes(), IsEmpty()) << link;
        EXPECT_TRUE(HoldsNothing(target.Path())) << link;
    }
}

// Any user may make entries below the base folder, also where another user's folders will be.
TEST(UserFolders, NeitherEnterNorHandOnALinkBelowTheBaseFolder)
{
    const CVString owner = Owner();
    long status = 0;
    const struct
    {
        CVString link;
        std::function<CVString()> make;
    } cases[] = {
        {owner, [] { return User::GetCurrentUsersLowIntegrityFolderPath(true, false); }},
        {owner, [] { return User::GetCurrentUsersLowIntegrityFolderPath(true, true); }},
        {L"S-1-5-XX", [] { return User::GetSpoolersLowIntegrityFolderPath(true); }},
        {owner, [&] { return User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", true, status, nullptr); }},
        {owner + L"\\A", [&] { return User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", true, status, L""); }},
        {owner,
         [] { return User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(L"A", nullptr, L"", nullptr, false); }},
        {L"Owner\\a\\MergedDms",
         [] { return User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(L"A", nullptr, L"Owner", nullptr, true); }},
    };
    for (const auto& [link, make] : cases)
    {
        const TempFolder target;
        const IsolatedCommonData common;
        LinkFolder(common.LowIntegrityBase() + L'\\' + link, target.Path());
        EXPECT_THROW(make(), ExceptionUserFailure) << link;
        EXPECT_TRUE(HoldsNothing(target.Path())) << link;
    }

    // Only the linked folder is refused, and only when it is to be made.
    const TempFolder target;
    const IsolatedCommonData common;
    LinkFolder(common.LowIntegrityBase() + L'\\' + owner, target.Path());
    EXPECT_EQ(User::GetCurrentUsersLowIntegrityFolderPath(false, false), common.LowIntegrityBase() + L'\\' + owner);
    EXPECT_TRUE(Exists(User::GetSpoolersLowIntegrityFolderPath(true)));
}

// Each folder made below the base folder is held as soon as it exists: while the next one is made, another user who
// tries to swap any of those made before for a link cannot move them.
TEST(UserFolders, HoldEachFolderTheyMakeUntilTheLastIsMade)
{
    const IsolatedCommonData common;
    const TempFolder target;
    Intruder intruder(target.Path(), {});
    long status = 0;
    const CVString folder = User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", false, status, nullptr);
    // The folders below the common application-data folder, from the top. Any user may rename the base folder and
    // what lies below it; the intruder tries each of those that exists.
    std::vector<CVString> levels;
    for (CVString level = folder; level.GetLength() > common.Path().GetLength();
         level = level.Left(level.ReverseFind(L'\\')))
        levels.insert(levels.begin(), level);
    const std::vector<CVString> changeable(levels.begin() + 3, levels.end());
    size_t made = 0;
    const auto making =
        SWAP_IMPORT(NtCreateFile, [&](HANDLE* handle, ACCESS_MASK access, OBJECT_ATTRIBUTES* object,
                                      IO_STATUS_BLOCK* io, LARGE_INTEGER* size, ULONG attributes, ULONG share,
                                      ULONG disposition, ULONG options, void* extended, ULONG extendedLength) {
            intruder.TryToTakeOver(changeable);
            const NTSTATUS result = ::NtCreateFile(handle, access, object, io, size, attributes, share, disposition,
                                                   options, extended, extendedLength);
            made += disposition == FILE_CREATE && NT_SUCCESS(result);
            return result;
        });
    EXPECT_EQ(User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", true, status, nullptr), folder);
    EXPECT_EQ(made, levels.size());
    EXPECT_THAT(intruder.Taken(), IsEmpty());
    EXPECT_TRUE(Exists(folder) && !(::GetFileAttributesW(folder) & FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(HoldsNothing(target.Path()));
}

} // namespace
