#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>
#include <windows.h>

class CActiveDirectoryServer;

// The answers on membership in a list of directory groups.
enum ADG_RESULT : int
{
    ADG_MEMBER = 1,
    // Also: no group is configured, or the cached entry of this logon session names no group.
    ADG_NOT_MEMBER = 0,
    ADG_CACHED_MEMBER_OF_ANOTHER_SESSION = -1,
    ADG_CACHED_NON_MEMBER_OF_ANOTHER_SESSION = -2,
    ADG_NO_VALID_CACHE_ENTRY = -3,
    // The spooler, or the isolation host acting as the spooler, does not decide.
    ADG_NOT_DECIDED_IN_SPOOLER = -4,
    ADG_QUERY_FAILED = -5,
    ADG_SERVER_OPEN_FAILED = -6,
    ADG_ADSI_LOAD_FAILED = -7,
};

// A list of directory groups, and whether the user is a member of one of them, directly or through nested groups.
// Every directory answer, and every failed query, is cached per user and logon session in the registry
// (ColorAuthorizationCacheEntry). An object belongs to one thread at a time; nothing throws.
class Q4UTIL_API CActiveDirectoryGroup
{
public:
    static constexpr int knMaxGroups = 256;
    // A user name of up to 256 units, and a cache value name of up to 49, with their terminators.
    static constexpr int knUserNameUnits = 257;
    static constexpr int knCacheValueNameUnits = 50;

    // The server is lent and must outlive the object; without one, every query fails.
    explicit CActiveDirectoryGroup(CActiveDirectoryServer* server);
    CActiveDirectoryGroup(const CActiveDirectoryGroup&) = delete;
    CActiveDirectoryGroup& operator=(const CActiveDirectoryGroup&) = delete;
    ~CActiveDirectoryGroup();

    // Takes the groups of a list separated by "," or ";", each without the domain in front of a "\", without spaces
    // around it and in lower case; empty pieces are dropped. Also reads the calling thread's user name. FALSE when the
    // list is null, holds more than 256 groups (the first are kept) or the user name cannot be read.
    int SetGroupList(const wchar_t* groups);
    // Ask the directory for the thread's user, or for the named one; only the thread's user's answer is cached.
    ADG_RESULT IsLoggedInUserMember(int checkNested);
    ADG_RESULT IsUserMember(const wchar_t* userName, int checkNested);
    // The cached answer for the thread's user: 1 or 0 for this logon session, -1 or -2 for another, -3 for none.
    ADG_RESULT CheckCachedMembershipStatusForLoggedInUser();

    HRESULT GetLastHresult() const;
    // Milliseconds that the last IsUserMember took.
    DWORD GetLastQueryTime() const;
    // Null until known; still the object's.
    const wchar_t* GetPtrToUserDistinguishedName() const;
    const wchar_t* GetPtrToMatchedGroup() const;

    // The ELF hash of the text's units; 1 for null.
    static DWORD HashString(wchar_t* text);
    // HashString of the number as signed decimal text.
    static DWORD HashInt(int value);

private:
    struct FoundGroup
    {
        CVString distinguishedName;
        ByteBuffer sid;
    };

    ADG_RESULT CheckMembership(const wchar_t* userName, int checkNested);
    ADG_RESULT CheckMembershipInNestedGroups();
    int QueryGroupSIDs();
    // 1 when the group, or the common name of a distinguished name, is in the list; 0 when not; -1 for null.
    int IsGroupNameInList(const wchar_t* name);

    CActiveDirectoryServer* m_pServer;
    std::vector<CVString> m_vGroupNames;
    wchar_t m_szUserName[knUserNameUnits]{};
    std::vector<FoundGroup> m_vFoundGroups;
    wchar_t m_szCacheValueName[knCacheValueNameUnits]{};
    HRESULT m_hrLast = S_OK;
    CVString m_csUserDistinguishedName;
    CVString m_csMatchedGroup;
    DWORD m_dwLastQueryTime = 0;
};
