/*
 * Checks how access rights and integrity levels are changed on registry keys and folders, and how
 * accounts and the thread's owner are named. The registry tests change a key in an isolated
 * registry and read its entries back. The folder tests create a SecurityRecorder from a descriptor
 * in SDDL text before they use the control, then ask it for the resulting entries and for the
 * kinds of information written. Entries are compared as text: type, flags and mask in hexadecimal,
 * then the SID, so "0 3 20019 S-1-5-20" allows KEY_READ to NETWORK SERVICE and is passed on to
 * children.
 */
#include "environment/security/FileAccessControl.h"
#include "environment/security/RegistryAccessControl.h"
#include "security/SecurityRecorder.h"
#include "support/Files.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "system/FakeWindows.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

constexpr DWORD kdwLow = SECURITY_MANDATORY_LOW_RID;
constexpr DWORD kdwMedium = SECURITY_MANDATORY_MEDIUM_RID;
// Type 11 is a mandatory label, flags 3 pass it on to files and folders inside, mask 1 forbids
// writing up, and 4096 is the low level.
constexpr wchar_t kszLowLabel[] = L"11 3 1 S-1-16-4096";

// The list points into the descriptor, so the entries are turned into text before the descriptor
// is freed on return.
std::vector<CVString> DaclOf(HKEY key)
{
    PACL dacl = nullptr;
    win32::UniqueLocal<> descriptor;
    ::GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                      descriptor.Put());
    return EntriesOf(dacl);
}

TEST(RegistryAccessControl, ReplacesAGrantKeepsTheRestAndEnforcesADenial)
{
    const IsolatedRegistry registry;
    const win32::UniqueKey key = MakeKey(HKEY_CURRENT_USER, L"Guarded");
    // The entries from before the change are the base of the comparison. Were there none, it could
    // not show that the others are kept.
    std::vector<CVString> expected = DaclOf(key.Get());
    ASSERT_THAT(expected, testing::Not(IsEmpty()));

    RegistryAccessControl control(HKEY_CURRENT_USER, L"Guarded", true);
    EXPECT_TRUE(control.GrantAccessRights(KEY_WRITE, L"NETWORK SERVICE"));
    // The second grant takes the place of the first. Merged, KEY_WRITE (20006) and KEY_READ
    // (20019) would give 2001f instead of 20019.
    EXPECT_TRUE(control.GrantAccessRights(KEY_READ, L"NETWORK SERVICE"));
    expected.emplace_back(L"0 3 20019 S-1-5-20");
    EXPECT_THAT(DaclOf(key.Get()), UnorderedElementsAreArray(expected));

    win32::UniqueKey opened;
    // KEY_SET_VALUE is part of KEY_WRITE but not of KEY_READ, so only the open for writing is
    // refused.
    EXPECT_TRUE(control.DenyAccessRights(KEY_SET_VALUE, L"Everyone"));
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Guarded", 0, KEY_WRITE, opened.Put()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Guarded", 0, KEY_READ, opened.Put()), ERROR_SUCCESS);
    // A new denial replaces the earlier one for the same account. KEY_WRITE does not contain
    // KEY_CREATE_LINK, so writing works again.
    EXPECT_TRUE(control.DenyAccessRights(KEY_CREATE_LINK, L"Everyone"));
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Guarded", 0, KEY_WRITE, opened.Put()), ERROR_SUCCESS);
}

TEST(RegistryAccessControl, CreatesItsKeyOnlyWhenThereIsSomethingToChange)
{
    const IsolatedRegistry registry;
    RegistryAccessControl control(HKEY_CURRENT_USER, L"New", true);
    // Keeping the existing rights changes nothing, so it succeeds without making the key.
    EXPECT_TRUE(control.GrantAccessRights(ResourceAccessControl::KEEP_EXISTING_ACCESS_RIGHTS, L"Users"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"New"));
    EXPECT_TRUE(control.GrantAccessRights(KEY_READ, L"Users"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"New"));
}

// The control's path comes from the folder, which must therefore be declared first.
class FolderAccess : public testing::Test
{
protected:
    const TempFolder m_oFolder;
    FileAccessControl m_oControl{m_oFolder / L"", true};
};

TEST_F(FolderAccess, KeepsInheritedEntriesAndThoseOfTheOtherKind)
{
    // Users have a denial, a grant of their own and an inherited grant (ID, shown as flags 10).
    // Granting 0x10 replaces only the 0x2 entry, and SYSTEM's entry stays as it was.
    SecurityRecorder object(L"D:(D;;0x8;;;BU)(A;;0x2;;;BU)(A;;0x1;;;SY)(A;ID;0x4;;;BU)");
    EXPECT_TRUE(m_oControl.GrantAccessRights(0x10, L"Users"));
    EXPECT_THAT(object.Dacl(), UnorderedElementsAre(L"1 0 8 S-1-5-32-545", L"0 3 10 S-1-5-32-545", L"0 0 1 S-1-5-18",
                                                    L"0 10 4 S-1-5-32-545"));
    // Replaces SYSTEM's 0x1 with 0x20, so the number of entries remains four.
    EXPECT_TRUE(m_oControl.SetAccessRights(0x20, L"SYSTEM"));
    EXPECT_THAT(object.Dacl(), testing::AllOf(Contains(L"0 3 20 S-1-5-18"), testing::SizeIs(4)));
}

TEST_F(FolderAccess, SetsReadsAndRemovesALabel)
{
    SecurityRecorder object(L"D:(A;;0x1;;;SY)");
    // Starts at a non-zero value to show that a successful read clears it.
    DWORD error = 1;
    EXPECT_EQ(m_oControl.GetIntegrityLevel(error), kdwMedium);
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(m_oControl.SetIntegrityLevel(kdwLow));
    EXPECT_THAT(object.Label(), ElementsAre(kszLowLabel));
    EXPECT_EQ(m_oControl.GetIntegrityLevel(error), kdwLow);
    // Medium is the level of an object without a label, so asking for it removes the low label.
    EXPECT_TRUE(m_oControl.ChangeAccessRightsAndIntegrityLevel(0x1, GRANT_ACCESS, kdwMedium, L"Users"));
    EXPECT_THAT(object.Label(), IsEmpty());
    // 0x10 is the label alone and 0x14 the label with the DACL (0x10 + 0x4), so the combined
    // change is written in one call.
    EXPECT_THAT(object.Writes(), ElementsAre(0x10, 0x14));
}

TEST_F(FolderAccess, IgnoresTheLevelBeforeVista)
{
    // Windows 5.2 has no integrity levels. Setting one counts as success and writes nothing, and a
    // combined change writes only the DACL.
    const auto version = ReportVersion(5, 2);
    SecurityRecorder object(L"D:(A;;0x1;;;SY)");
    EXPECT_TRUE(m_oControl.SetIntegrityLevel(kdwLow));
    EXPECT_TRUE(m_oControl.ChangeAccessRightsAndIntegrityLevel(0x1, GRANT_ACCESS, kdwLow, L"Users"));
    EXPECT_THAT(object.Writes(), ElementsAre(DACL_SECURITY_INFORMATION));
}

TEST_F(FolderAccess, LeavesAnObjectWithoutADaclOpenAndSaysWhenThatIsNotWhatWasAsked)
{
    // This descriptor has only an owner. Without a DACL everyone has full access, and a list
    // holding a single grant would shut out everyone else. A grant is thus already fulfilled,
    // while a denial or an exact set of rights is refused.
    SecurityRecorder object(L"O:SY");
    EXPECT_FALSE(m_oControl.DenyAccessRights(0x1, L"Users"));
    EXPECT_FALSE(m_oControl.ChangeAccessRightsAndIntegrityLevel(0x1, SET_ACCESS, kdwLow, L"Users"));
    EXPECT_TRUE(m_oControl.GrantAccessRights(0x1, L"Users"));
    EXPECT_THAT(object.Writes(), IsEmpty());
    // The grant needs no write here, so only the label is written.
    EXPECT_TRUE(m_oControl.ChangeAccessRightsAndIntegrityLevel(0x1, GRANT_ACCESS, kdwLow, L"Users"));
    EXPECT_THAT(object.Writes(), ElementsAre(LABEL_SECURITY_INFORMATION));
    EXPECT_THAT(object.Label(), ElementsAre(kszLowLabel));
}

TEST_F(FolderAccess, WritesNothingWhenAnyStepFails)
{
    SecurityRecorder object(L"D:(A;;0x1;;;SY)(A;;0x1;;;BA)");
    const auto fail = [](auto...) {
        ::SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    };
    // The swap is a temporary of the caller's full expression: it is in force while this body runs
    // and is undone before the next line. The last error must also be left set.
    const auto failsWith = [&](const ImportSwap&) {
        return !m_oControl.ChangeAccessRightsAndIntegrityLevel(0x1, GRANT_ACCESS, kdwLow, L"Users") &&
               ::GetLastError() != ERROR_SUCCESS;
    };
    EXPECT_TRUE(failsWith(SWAP_IMPORT(LookupAccountNameW, fail)));
    EXPECT_TRUE(failsWith(SWAP_IMPORT(GetAclInformation, fail)));
    EXPECT_TRUE(failsWith(SWAP_IMPORT(GetAce, fail)));
    EXPECT_TRUE(failsWith(SWAP_IMPORT(AddAce, fail)));
    EXPECT_TRUE(failsWith(SWAP_IMPORT(AllocateAndInitializeSid, fail)));
    // Even when the label cannot be built, the DACL is not written on its own.
    EXPECT_TRUE(failsWith(Withhold("AddMandatoryAce")));
    EXPECT_FALSE(m_oControl.GrantAccessRights(0x1, L"nobody of that name"));
    EXPECT_FALSE(m_oControl.GrantAccessRights(0x1, nullptr));
    EXPECT_THAT(object.Writes(), IsEmpty());
}

TEST_F(FolderAccess, NeverTakesAFailedOpenForAnObjectAndTriesAgain)
{
    SecurityRecorder object(L"D:(A;;0x1;;;SY)");
    // The folder does not exist until it is made near the end. The same control then succeeds, so
    // an earlier failed open is not remembered.
    FileAccessControl control(m_oFolder / L"later", true);
    DWORD error = 0;
    EXPECT_FALSE(control.GrantAccessRights(0x1, L"Users"));
    EXPECT_FALSE(control.SetIntegrityLevel(kdwLow));
    // A failed read also returns medium, so only the error tells it from an object without a
    // label.
    EXPECT_EQ(control.GetIntegrityLevel(error), kdwMedium);
    EXPECT_EQ(error, DWORD{ERROR_INVALID_HANDLE});
    EXPECT_THAT(object.Writes(), IsEmpty());
    MakeFolder(m_oFolder / L"later");
    EXPECT_TRUE(control.SetIntegrityLevel(kdwLow));
}

TEST(ResourceAccessControl, NamesAccountsWithoutTheirDomainHoweverLong)
{
    // A name left from before must be cleared when the SID cannot be read.
    CVString name = L"old";
    EXPECT_FALSE(ResourceAccessControl::GetTrusteeNameFromStringSid(L"no SID", name));
    EXPECT_EQ(name, L"");
    EXPECT_TRUE(ResourceAccessControl::GetTrusteeNameFromStringSid(L"S-1-5-32-545", name));
    EXPECT_EQ(name, L"Users");
    EXPECT_TRUE(ResourceAccessControl::GetTrusteeNameFromStringSid(L"S-1-5-32-554", name));
    EXPECT_EQ(name, L"Pre-Windows 2000 Compatible Access");
}

TEST(ResourceAccessControl, NamesTheThreadsOwner)
{
    const auto owner = [] { return ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner(); };
    EXPECT_EQ(owner().Left(9), L"S-1-5-21-");
    EXPECT_EQ(VorlaUtilities::GetUniqueMutexName(L"a", L"b"), owner() + L"_a_b");

    // SYSTEM and NETWORK SERVICE share one name. The entries S-1-5-113 and S-1-4-18 show that
    // neither the beginning nor the last number of a SID is enough to match. The empty text
    // converts to no SID, which makes the token query fail.
    const std::pair<CVString, CVString> accounts[] = {
        {L"S-1-5-18", L"S-1-5-XX"},   {L"S-1-5-20", L"S-1-5-XX"},         {L"S-1-5-7", L"S-1-5-7"},
        {L"S-1-5-113", L"S-1-5-113"}, {L"S-1-5-32-544", L"S-1-5-32-544"}, {L"S-1-4-18", L"S-1-4-18"},
        {L"", L"S-UNKNOWN"},
    };
    for (const auto& [account, expected] : accounts)
    {
        win32::UniqueLocal<> sid;
        ::ConvertStringSidToSidW(account, sid.Put());
        // Answers the usual pair of calls: with no buffer it reports the size and fails, with a
        // buffer it fills in the user. The SID is only pointed to, so it is declared ahead of the
        // swap and outlives it.
        const auto user = SWAP_IMPORT(GetTokenInformation, [&](HANDLE, auto, void* data, DWORD, DWORD* needed) {
            *needed = sizeof(TOKEN_USER);
            if (data)
                *static_cast<TOKEN_USER*>(data) = {{sid.Get(), 0}};
            return data && sid;
        });
        EXPECT_EQ(owner(), expected);
    }

    // When the token cannot be opened, the error code alone decides which fixed name is used.
    const std::pair<DWORD, CVString> refusals[] = {{ERROR_CANT_OPEN_ANONYMOUS, L"S-ANONYMOUS"},
                                                   {ERROR_ACCESS_DENIED, L"S-LOW"},
                                                   {ERROR_GEN_FAILURE, L"S-UNKNOWN"}};
    for (const auto& [error, expected] : refusals)
    {
        const auto refused = SWAP_IMPORT(OpenProcessToken, [&](auto...) {
            ::SetLastError(error);
            return FALSE;
        });
        EXPECT_EQ(owner(), expected);
    }
}

} // namespace
