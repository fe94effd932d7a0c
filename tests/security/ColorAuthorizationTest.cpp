/*
 * Checks who may print in color, decided by membership in directory groups and remembered in the
 * registry. The fixture swaps the system calls that supply the directory library, user name,
 * network state and tick count, so a test steers a query by changing the fixture's fields or
 * calling SetDirectory. A query first looks in the cache under HKEY_CURRENT_USER, then searches
 * the directory and stores its answer with the session it belongs to. Tests tell a cached answer
 * from a fresh one by the directory's log, which starts anew whenever the directory is set.
 */
#include "environment/security/ColorAuthorization.h"
#include "environment/security/CActiveDirectoryGroup.h"
#include "environment/security/CActiveDirectoryServer.h"
#include "environment/security/ColorAuthorizationCacheEntry.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Impersonation.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"

#include <objbase.h>
#include <sensapi.h>
#include <thread>

namespace
{

// The domain prefix, the spaces and the capitals do not count: the first name is matched and
// cached as "color printers".
constexpr wchar_t kszGroups[] = L"CORP\\Color Printers ; other";
// The constants below are built from this one when the program starts, in the order in which they
// are written, so it must come first.
const CVString kcsDomain = L"DC=corp,DC=example";
const CVString kcsColorPrinters = L"CN=Color Printers,OU=Groups," + kcsDomain;
const CVString kcsColorPrintersSid = L"010500000000000515000000aabbccdd01020304";
// Differs from the SID above only in its last eight digits, so a comparison that stopped early
// would take carol for a member.
const CVString kcsStaffSid = L"010500000000000515000000aabbccdd99999999";
// The slash must be escaped in an LDAP path and the parentheses in a search filter, so this name
// tests both.
const CVString kcsBob = L"CN=Bob/Builder (Works),OU=Staff," + kcsDomain;

// The directory of the tests: alice is a member of Color Printers, bob a member through a group of groups, carol of
// nothing, "a*b(c)\d" a member whose name needs escaping, and erin's memberOf holds a null value before the group.
CVString DirectoryOfTheTests()
{
    // The fields of a user line are the account, the distinguished name, the groups it is directly
    // in and the SIDs of its groups. Bob's direct groups hold only Staff, and Color Printers
    // appears just among his SIDs.
    const CVString staff = L"CN=Staff," + kcsDomain;
    const CVString lines[] = {
        L"root|" + kcsDomain + L"|dc1.corp.example",
        L"user|alice|CN=Alice,OU=Staff," + kcsDomain + L"|" + staff + L";" + kcsColorPrinters + L"|",
        L"user|a*b(c)\\d|CN=Special,OU=Staff," + kcsDomain + L"|" + kcsColorPrinters + L"|",
        L"user|bob|" + kcsBob + L"|" + staff + L"|" + kcsStaffSid + L";" + kcsColorPrintersSid,
        L"user|carol|CN=Carol,OU=Staff," + kcsDomain + L"||" + kcsStaffSid,
        L"user|erin|CN=Erin,OU=Staff," + kcsDomain + L"|<null>;" + kcsColorPrinters + L"|",
        L"group|color printers|" + kcsColorPrinters + L"|" + kcsColorPrintersSid,
        L"group|staff|" + staff + L"|" + kcsStaffSid,
    };
    CVString directory;
    for (const CVString& line : lines)
        directory += line + L"\n";
    return directory;
}

const CVString kcsDirectory = DirectoryOfTheTests();

CVString SystemFolder()
{
    wchar_t folder[MAX_PATH]{};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Gives the name and text of each cache entry. A missing key gives an empty list, the same as a
// key without entries.
std::vector<std::pair<CVString, CVString>> CacheEntries()
{
    std::vector<std::pair<CVString, CVString>> entries;
    win32::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey, 0, KEY_READ, key.Put()))
        return entries;
    wchar_t name[MAX_PATH];
    BYTE data[2048];
    for (DWORD index = 0;; ++index)
    {
        // Both lengths are overwritten by each call, so they are set again for every value.
        DWORD units = MAX_PATH;
        DWORD size = sizeof(data);
        // Any failure ends the list, not just the end of the values. A name must fit in 260 units
        // with its null, and a text in 2048 bytes.
        if (::RegEnumValueW(key.Get(), index, name, &units, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
            break;
        entries.emplace_back(name, reinterpret_cast<const wchar_t*>(data));
    }
    return entries;
}

// The test's ActiveDS.dll, which the library takes for the one in the system folder, over the directory above; the
// logged-in user, the network and the tick count, which makes the logon session under Wine, are the test's.
struct ColorAuthorization : testing::Test
{
    // The library must be loaded before SetDirectory, which looks up its function in it.
    ColorAuthorization()
    {
        m_oFixture.Reset(::LoadLibraryW(FixturePath(L"activeds/ActiveDS.dll")));
        SetDirectory(kcsDirectory);
    }

    // An empty description leaves no root to open, which is how the tests make the directory fail.
    void SetDirectory(const CVString& description)
    {
        using Set = void WINAPI(const wchar_t*);
        reinterpret_cast<Set*>(reinterpret_cast<void (*)()>(::GetProcAddress(m_oFixture.Get(), "SetDirectory")))(
            description);
    }

    // The directory's log since it was last set.
    std::vector<CVString> Log(long* objects = nullptr)
    {
        using Get = const wchar_t* WINAPI(long*);
        long alive = 0;
        // The text is copied at once into a string of our own.
        const CVString log = reinterpret_cast<Get*>(
            reinterpret_cast<void (*)()>(::GetProcAddress(m_oFixture.Get(), "DirectoryLog")))(&alive);
        if (objects)
            *objects = alive;
        std::vector<CVString> lines = log.Tokenize(L'\n');
        // Each line of the log ends in a line break, so the last piece is empty and is dropped. An
        // empty log must still give one piece for this to remove.
        lines.pop_back();
        return lines;
    }

    // The directory's log, which is then started anew.
    std::vector<CVString> TakeLog()
    {
        // The log also reports how many directory objects are alive. After a finished query there
        // must be none, or a reference was not released.
        long objects = 0;
        const std::vector<CVString> lines = Log(&objects);
        EXPECT_EQ(objects, 0) << "directory objects left";
        // This always brings back the full directory, even if the test had set an empty one.
        SetDirectory(kcsDirectory);
        return lines;
    }

    // Members are destroyed in reverse order. The swaps at the end are thus undone first, while
    // the fields their lambdas read still exist, and the registry goes last.
    IsolatedRegistry m_oRegistry;
    win32::UniqueModule m_oFixture;
    std::vector<CVString> m_vModulesAsked;
    CVString m_csUser = L"alice";
    bool m_bNetwork = true;
    // 0x00100000 is 1048576, the session number expected in the cache entries.
    DWORD m_dwTicks = 0x00100000;

    ImportSwap m_oModule =
        SWAP_IMPORT(LoadLibraryExW, [this](const wchar_t* path, HANDLE file, DWORD flags) -> HMODULE {
            const CVString asked = path;
            // The backslash and "ActiveDS.dll" make 13 units. Every other module is loaded as
            // asked.
            if (asked.Right(13).CompareNoCase(L"\\ActiveDS.dll") != 0)
                return ::LoadLibraryExW(path, file, flags);
            // The path is kept so that a test can check that the library is asked for by its full
            // path in the system folder.
            m_vModulesAsked.push_back(asked);
            // This is the same file that the fixture loaded, so both share one directory and one
            // log.
            return ::LoadLibraryExW(FixturePath(L"activeds/ActiveDS.dll"), nullptr, 0);
        });
    ImportSwap m_oUser = SWAP_IMPORT(GetUserNameW, [this](wchar_t* name, DWORD* units) {
        // The size counts the closing null: "alice" needs 6 units, and a buffer of 5 is refused.
        if (*units <= static_cast<DWORD>(m_csUser.GetLength()))
            return FALSE;
        wcscpy(name, m_csUser);
        *units = m_csUser.GetLength() + 1;
        return TRUE;
    });
    ImportSwap m_oNetwork = SWAP_IMPORT(IsNetworkAlive, [this](DWORD* flags) {
        *flags = NETWORK_ALIVE_LAN;
        return m_bNetwork ? TRUE : FALSE;
    });
    // With no session to be had from the token, the session number comes from the tick count,
    // which the tests control.
    ImportSwap m_oNoLogonSession = SWAP_IMPORT(GetTokenInformation, [](auto...) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    });
    // The field is read at each call, so a test can move on to the next session midway.
    ImportSwap m_oTicks = SWAP_IMPORT(GetTickCount, [this] { return m_dwTicks; });
};

// What each search of the directory begins with: the root is asked for the domain, then the domain
// itself is opened.
const std::vector<CVString> kvDirectSearch = {
    L"open LDAP://rootDSE flags 1",
    L"open LDAP://" + kcsDomain + L" flags 1",
    L"preferences 7=1",
};

// The first list is taken by value, so the shared constant stays unchanged.
std::vector<CVString> Joined(std::vector<CVString> first, const std::vector<CVString>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST_F(ColorAuthorization, AMemberIsAuthorizedThroughTheExactSearchAndThenFromTheCache)
{
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_THAT(TakeLog(),
                testing::ElementsAreArray(Joined(
                    kvDirectSearch, {L"search LDAP://" + kcsDomain + L" (&(objectClass=user)(sAMAccountName=alice))",
                                     L"closed, columns left 0"})));
    // One element means that the library was asked for just once.
    EXPECT_THAT(m_vModulesAsked, testing::ElementsAre(SystemFolder() + L"\\ActiveDS.dll"));

    const auto entries = CacheEntries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].first.Left(3), L"{A-");
    // The entry begins with the session and a time stamp. The group that matched, the result code
    // and a check value follow.
    EXPECT_EQ(entries[0].second.Find(L"Ses:1048576; TS:"), 0) << entries[0].second;
    EXPECT_GT(entries[0].second.Find(L"; Group:color printers; HR:0; Sec:"), 0) << entries[0].second;

    // The same session asks no directory, even when it is gone.
    m_bNetwork = false;
    // Setting the directory also clears the log, so an empty log afterwards proves that the grant
    // came from the cache.
    SetDirectory(L"");
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_THAT(Log(), testing::IsEmpty());
}

TEST_F(ColorAuthorization, SpecialCharactersAreEscapedInFiltersAndPaths)
{
    m_csUser = L"a*b(c)\\d";
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    // In a filter each special character becomes a backslash and its hexadecimal code: * is 2a, (
    // is 28, ) is 29 and the backslash is 5c. So a*b(c)\d turns into a\2ab\28c\29\5cd.
    EXPECT_THAT(TakeLog(), testing::Contains(L"search LDAP://" + kcsDomain +
                                             LR"( (&(objectClass=user)(sAMAccountName=a\2ab\28c\29\5cd)))"));

    m_csUser = L"bob";
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(L"color printers;other"), VCA_AUTHORIZED);
    // The path escapes the slash and leaves the parentheses, and the filter on the same name does
    // the opposite.
    const CVString bobPath = L"LDAP://CN=Bob\\/Builder (Works),OU=Staff," + kcsDomain;
    // Bob's direct groups do not match, so two more searches follow. One looks up the listed
    // groups, the other reads Bob's own object, and the SID of Color Printers is what they have in
    // common.
    EXPECT_THAT(TakeLog(), testing::ElementsAreArray(Joined(
                               kvDirectSearch,
                               {L"search LDAP://" + kcsDomain + L" (&(objectClass=user)(sAMAccountName=bob))",
                                L"closed, columns left 0", L"preferences 7=256",
                                L"search LDAP://" + kcsDomain +
                                    L" (&(objectClass=group)(|(sAMAccountName=color printers)(sAMAccountName=other)))",
                                L"closed, columns left 0", L"open " + bobPath + L" flags 1", L"preferences 7=1 5=0",
                                L"search " + bobPath +
                                    L" (&(objectClass=user)(distinguishedName=CN=Bob/Builder \\28Works\\29,OU=Staff," +
                                    kcsDomain + L"))",
                                L"closed, columns left 0"})));
    // A match through nested groups is cached under the group's distinguished name, not under the
    // short name from the list.
    bool nested = false;
    for (const auto& [name, text] : CacheEntries())
        nested = nested || text.Find(L"; Group:" + kcsColorPrinters + L"; HR:0;") > 0;
    EXPECT_TRUE(nested);
}

TEST_F(ColorAuthorization, ANonMemberIsDeniedAndNotAskedAgain)
{
    m_csUser = L"carol";
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    EXPECT_FALSE(TakeLog().empty());
    ASSERT_EQ(CacheEntries().size(), 1U);
    // An empty group with result 0 is a denial that the directory really gave, unlike a failed
    // query, which stores its error code.
    EXPECT_GT(CacheEntries()[0].second.Find(L"; Group:; HR:0; Sec:"), 0);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    EXPECT_THAT(Log(), testing::IsEmpty());

    // A value that cannot be compared ends the search, and is no match.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey);
    m_csUser = L"erin";
    // Erin's null value stands before Color Printers, so the group after it is never reached.
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    // Empties the log, so that the checks below see only their own queries.
    TakeLog();

    // No group at all, and only separators, deny at once.
    for (const wchar_t* none : {L"", L" ; , ;", L"CORP\\ "})
    {
        EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(none), VCA_DENIED) << none;
        EXPECT_THAT(Log(), testing::IsEmpty());
    }
}

TEST_F(ColorAuthorization, AnAlteredEntryIsThrownAway)
{
    m_csUser = L"carol";
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    TakeLog();
    auto [name, text] = CacheEntries().at(0);
    // Turns the stored denial into a grant but leaves the check value as it was, so the two no
    // longer agree.
    text.Replace(L"Group:;", L"Group:color printers;");
    WriteRegistry(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey, name, RegText(text));

    // Without a network the forged grant is gone and nothing is left to honour.
    m_bNetwork = false;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    EXPECT_TRUE(CacheEntries().empty());

    // An entry that is cut short or lacks a field is refused as well.
    const auto damaged = [&](const CVString& stored) {
        WriteRegistry(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey, name, RegText(stored));
        m_bNetwork = true;
        EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED) << stored;
        EXPECT_FALSE(TakeLog().empty()) << stored;
    };
    // The first text has no check value, the second no result code, and the third no field
    // whatsoever.
    damaged(L"Ses:1048576; TS:5; Group:color printers; HR:0");
    damaged(L"Ses:1048576; TS:5; Group:color printers; Sec:1");
    damaged(L"");
}

TEST_F(ColorAuthorization, AnEarlierSessionsAnswerHoldsWhileTheDirectoryCannotAnswer)
{
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    TakeLog();

    // The next session: the tick count has moved on by more than the session's mask.
    m_dwTicks = 0x00300000;
    m_bNetwork = false;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_THAT(Log(), testing::IsEmpty());

    // A directory that fails keeps the grant, and stamps the failure with this session.
    m_bNetwork = true;
    SetDirectory(L"");
    // The first call tries the directory and fails, and the second relies on the entry just
    // stamped. That is why the log holds a single open for two calls.
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_THAT(Log(), testing::ElementsAre(L"open LDAP://rootDSE flags 1"));
    ASSERT_EQ(CacheEntries().size(), 1U);
    EXPECT_EQ(CacheEntries()[0].second.Find(L"Ses:3145728;"), 0);
    // 2147500037 is 0x80004005, E_FAIL. The group is still named, so the earlier grant lives on
    // beside the failure.
    EXPECT_GT(CacheEntries()[0].second.Find(L"; Group:color printers; HR:2147500037;"), 0);
}

TEST_F(ColorAuthorization, AnEarlierSessionsDenialHoldsAndNoEntryDenies)
{
    m_csUser = L"carol";
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    TakeLog();
    m_dwTicks = 0x00300000;
    m_bNetwork = false;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    // Carol's entry stays in place, since without a network there is nothing to replace it with.
    EXPECT_EQ(CacheEntries().size(), 1U);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey);
    m_csUser = L"alice";
    // With neither an entry nor a network the answer is a denial, and it is not stored, so a later
    // call can still ask.
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    EXPECT_THAT(Log(), testing::IsEmpty());
    EXPECT_TRUE(CacheEntries().empty());

    // A failed query with no earlier entry denies for the rest of the session.
    m_bNetwork = true;
    SetDirectory(L"");
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    // The directory works again, yet the failure stored for this session still decides, and the
    // log stays empty.
    SetDirectory(kcsDirectory);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_DENIED);
    EXPECT_THAT(Log(), testing::IsEmpty());
}

TEST_F(ColorAuthorization, OnlyTheLoggedInUsersAnswerIsCached)
{
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    EXPECT_TRUE(group.SetGroupList(kszGroups));
    // Alice is the logged-in user, so her answer is stored. Carol's is worked out in the same way
    // but leaves the cache alone.
    EXPECT_EQ(group.IsUserMember(L"alice", TRUE), ADG_MEMBER);
    EXPECT_STREQ(group.GetPtrToMatchedGroup(), L"color printers");
    EXPECT_EQ(group.IsUserMember(L"carol", TRUE), ADG_NOT_MEMBER);
    // The earlier match does not survive.
    EXPECT_EQ(group.GetPtrToMatchedGroup(), nullptr);
    EXPECT_STREQ(group.GetPtrToUserDistinguishedName(), (L"CN=Carol,OU=Staff," + kcsDomain).GetLpcwstr());
    ASSERT_EQ(CacheEntries().size(), 1U);
    EXPECT_GT(CacheEntries()[0].second.Find(L"; Group:color printers; HR:0;"), 0);
    // The group object last dealt with Carol, but this reads the stored entry, which is Alice's.
    EXPECT_EQ(group.CheckCachedMembershipStatusForLoggedInUser(), ADG_MEMBER);

    // Both values come from the directory's root line, which names the domain and its server.
    EXPECT_EQ(server.GetPtrToLdapAdsDomainName(), CVString(L"dc1.corp.example"));
    EXPECT_EQ(server.GetPtrToLdapAdsPath(), L"LDAP://" + kcsDomain);
}

TEST_F(ColorAuthorization, AThreadOfTheMultithreadedApartmentIsAsked)
{
    // Both start out as the opposite of what is expected, so a thread that did nothing could not
    // pass.
    VCA_RESULT result = VCA_DENIED;
    HRESULT apartment = E_FAIL;
    std::thread([&] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = IsLoggedInUserAuthorizedToPrintColor(kszGroups);
        // Still in its apartment, which the library left alone.
        apartment = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ::CoUninitialize();
        ::CoUninitialize();
    }).join();
    EXPECT_EQ(result, VCA_AUTHORIZED);
    // S_FALSE means that the thread was still in its apartment. Had the library closed it, the
    // second call would have returned S_OK. Each of the two calls is matched by a CoUninitialize.
    EXPECT_EQ(apartment, S_FALSE);
    EXPECT_FALSE(TakeLog().empty());
}

TEST_F(ColorAuthorization, WithoutTheInterfacesOrTheServerTheQueryFails)
{
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    group.SetGroupList(kszGroups);
    // The library loads, but there is no root to open, which is reported differently from a
    // library that cannot be loaded.
    SetDirectory(L"");
    EXPECT_EQ(group.IsLoggedInUserMember(TRUE), ADG_SERVER_OPEN_FAILED);
    EXPECT_TRUE(server.IsServerOpenFailedError());

    // Takes over from the fixture's own swap for the rest of the test, so the server made after it
    // finds no library.
    const auto missing = SWAP_IMPORT(LoadLibraryExW, [](auto...) -> HMODULE {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    });
    CActiveDirectoryServer unloaded;
    CActiveDirectoryGroup without(&unloaded);
    without.SetGroupList(kszGroups);
    EXPECT_EQ(without.IsLoggedInUserMember(TRUE), ADG_ADSI_LOAD_FAILED);
    EXPECT_TRUE(unloaded.IsAdsiLoadError());
    // Without the library the call fails cleanly even with null arguments, and so does a group
    // without a server, which counts as no membership.
    EXPECT_EQ(unloaded.CallADsOpenObject(nullptr, nullptr, nullptr, 0, IID_IUnknown, nullptr), E_FAIL);
    EXPECT_EQ(CActiveDirectoryGroup(nullptr).IsLoggedInUserMember(TRUE), ADG_NOT_MEMBER);
}

TEST(ColorAuthorizationGroups, ListsAreSplitTrimmedAndCounted)
{
    const IsolatedRegistry registry;
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    EXPECT_FALSE(group.SetGroupList(nullptr));
    CVString many;
    // Makes the names g0 to g256, 257 in all, which is more than a list may hold.
    for (int index = 0; index < 257; ++index)
        many += CVString::FormatString(L"g%d;", index);
    EXPECT_FALSE(group.SetGroupList(many));

    // The ELF hash of the units, as a few lines of Python reckon it.
    EXPECT_EQ(CActiveDirectoryGroup::HashString(nullptr), 1U);
    EXPECT_EQ(CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(L"")), 0U);
    EXPECT_EQ(CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(L"a")), 0x61U);
    // Each step shifts the hash left by four bits, adds the unit and folds the top four bits back
    // in. With "abcdefg" the sum first reaches those bits: 0x6789ABC7 folds to 0x0789ABA7. Adding
    // "h" gives 0x789ABAD8, which folds to 0x089ABAA8.
    EXPECT_EQ(CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(L"abcdefgh")), 0x089ABAA8U);
    // A number is hashed as its decimal text, sign included.
    EXPECT_EQ(CActiveDirectoryGroup::HashInt(-12), CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(L"-12")));
}

CHILD_ROUTINE(DecideColourPrinting)
{
    // The child has a registry of its own, so an entry found below could only come from this call.
    const IsolatedRegistry registry;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_NOT_DECIDED);
    EXPECT_TRUE(CacheEntries().empty());
}

TEST(ColorAuthorizationInTheSpooler, DecidesNothingAndTouchesNoCache)
{
    RunInChild(DecideColourPrinting, {.programName = L"spoolsv.exe"});
}

TEST_F(ColorAuthorization, AnImpersonatingThreadCachesInTheClientsHiveOrNowhere)
{
    const ImpersonatedClient client;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_EQ(CacheEntries().size(), 1U);
    TakeLog();

    ::RegDeleteTreeW(HKEY_CURRENT_USER, ColorAuthorizationCacheEntry::kszCacheKey);
    // When the client's hive cannot be opened, nothing is cached, not even in another place.
    const auto noHive = SWAP_IMPORT(RegOpenCurrentUser, [](REGSAM, HKEY*) { return LSTATUS{ERROR_ACCESS_DENIED}; });
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(kszGroups), VCA_AUTHORIZED);
    EXPECT_TRUE(CacheEntries().empty());
    // Each query opens the root once, so two opens mean that both calls went to the directory. The
    // TakeLog above keeps the first query out of this count.
    EXPECT_EQ(std::ranges::count(TakeLog(), L"open LDAP://rootDSE flags 1"), 2);
}
