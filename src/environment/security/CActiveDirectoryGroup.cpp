#include "environment/security/CActiveDirectoryGroup.h"

#include "environment/security/CActiveDirectoryServer.h"
#include "environment/security/ColorAuthorizationCacheEntry.h"
#include "environment/security/internal/AdsInterfaces.h"
#include "environment/security/internal/LdapText.h"
#include "environment/system/DriverLoadedContext.h"
#include "utilities/utilitiesdll/crypto/internal/ElfHash.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <span>

namespace
{

constexpr wchar_t kszCacheValueFormat[] = L"{%s-%u-%u-%u}";
constexpr wchar_t kszCacheValueKind[] = L"A";
constexpr wchar_t kszUserFilter[] = L"(&(objectClass=user)(sAMAccountName=%s))";
constexpr wchar_t kszUserByNameFilter[] = L"(&(objectClass=user)(distinguishedName=%s))";
constexpr wchar_t kszGroupFilterStart[] = L"(&(objectClass=group)(|";
constexpr wchar_t kszGroupFilterPiece[] = L"(sAMAccountName=%s)";
constexpr wchar_t kszGroupFilterEnd[] = L"))";
constexpr wchar_t kszCommonNameMark[] = L"CN=";
constexpr DWORD kdwGroupPageSize = 256;

// Runs a search and gives the visitor each column of the first row, or of every row, as bool(row, name, column);
// the visitor returns false to end the row. Returns the last HRESULT, which is S_OK when the columns or rows ran out.
template <class Visitor>
HRESULT SearchColumns(IDirectorySearch* search, CActiveDirectoryServer& server, CVString filter,
                      std::initializer_list<const wchar_t*> attributes, bool everyRow, Visitor&& visit)
{
    std::vector<wchar_t*> names;
    for (const wchar_t* attribute : attributes)
        names.push_back(const_cast<wchar_t*>(attribute));
    ADS_SEARCH_HANDLE handle = nullptr;
    HRESULT result = search->ExecuteSearch(filter.GetLpwstrForReadingOnly(), names.data(),
                                           static_cast<DWORD>(names.size()), &handle);
    if (FAILED(result))
        return result;

    for (int row = 0;; ++row)
    {
        result = row == 0 ? search->GetFirstRow(handle) : search->GetNextRow(handle);
        // S_ADS_NOMORE_ROWS succeeds, and means that there is no row.
        if (result != S_OK)
            break;
        bool more = true;
        while (more)
        {
            wchar_t* name = nullptr;
            result = search->GetNextColumnName(handle, &name);
            if (result == S_ADS_NOMORE_COLUMNS || FAILED(result))
                break;
            ADS_SEARCH_COLUMN column{};
            if (SUCCEEDED(search->GetColumn(handle, name, &column)))
            {
                more = visit(row, name, column);
                search->FreeColumn(&column);
            }
            server.CallFreeADsMem(name);
        }
        if (!everyRow)
            break;
    }
    search->CloseSearchHandle(handle);
    return result == S_ADS_NOMORE_COLUMNS || result == S_ADS_NOMORE_ROWS ? S_OK : result;
}

bool SetPreferences(IDirectorySearch* search, std::initializer_list<std::pair<ADS_SEARCHPREF_ENUM, DWORD>> wanted)
{
    std::vector<ADS_SEARCHPREF_INFO> preferences;
    for (const auto& [preference, value] : wanted)
    {
        ADS_SEARCHPREF_INFO info{};
        info.dwSearchPref = preference;
        info.vValue.dwType = ADSTYPE_INTEGER;
        info.vValue.Integer = value;
        preferences.push_back(info);
    }
    return SUCCEEDED(search->SetSearchPreference(preferences.data(), static_cast<DWORD>(preferences.size())));
}

std::span<const ADSVALUE> ValuesOf(const ADS_SEARCH_COLUMN& column)
{
    return column.pADsValues ? std::span<const ADSVALUE>(column.pADsValues, column.dwNumValues)
                             : std::span<const ADSVALUE>();
}

bool IsColumn(const wchar_t* name, const wchar_t* wanted)
{
    return name && _wcsicmp(name, wanted) == 0;
}

ByteBuffer BytesOf(const ADSVALUE& value)
{
    return value.OctetString.lpValue ? ByteBuffer(value.OctetString.lpValue, value.OctetString.dwLength) : ByteBuffer();
}

bool IsSpoolerContext()
{
    return DriverLoadedContext().IsSpoolerContext();
}

} // namespace

CActiveDirectoryGroup::CActiveDirectoryGroup(CActiveDirectoryServer* server) : m_pServer(server)
{
    if (!server)
        m_hrLast = E_FAIL;
}

CActiveDirectoryGroup::~CActiveDirectoryGroup() = default;

DWORD CActiveDirectoryGroup::HashString(wchar_t* text)
{
    if (!text)
        return 1;
    return ElfHash(std::span<const wchar_t>(text, std::wcslen(text)));
}

DWORD CActiveDirectoryGroup::HashInt(int value)
{
    CVString text = CVString::FormatString(L"%d", value);
    return HashString(text.GetBuffer());
}

int CActiveDirectoryGroup::SetGroupList(const wchar_t* groups)
{
    m_vGroupNames.clear();
    m_szCacheValueName[0] = L'\0';
    if (!groups)
        return FALSE;

    int result = TRUE;
    DWORD lengths = 0;
    DWORD hashes = 0;
    CVString list = groups;
    list.Replace(L';', L',');
    for (CVString piece : list.Tokenize(L','))
    {
        piece.TrimLeft(L' ');
        const int domainEnd = piece.ReverseFind(L'\\');
        if (domainEnd >= 0)
            piece = piece.Mid(domainEnd + 1);
        while (!piece.IsEmpty() && iswspace(piece[piece.GetLength() - 1]))
            piece = piece.Left(piece.GetLength() - 1);
        if (piece.IsEmpty())
            continue;
        piece.MakeLower();
        lengths += piece.GetLength();
        hashes += HashString(piece.GetBuffer());
        if (m_vGroupNames.size() < knMaxGroups)
            m_vGroupNames.push_back(piece);
        else
            result = FALSE;
    }
    if (!m_vGroupNames.empty())
    {
        // Cut to the buffer, as stored names are.
        const CVString name =
            CVString::FormatString(kszCacheValueFormat, kszCacheValueKind, static_cast<unsigned>(m_vGroupNames.size()),
                                   static_cast<unsigned>(lengths), static_cast<unsigned>(hashes));
        const size_t units = std::min<size_t>(name.GetLength(), std::size(m_szCacheValueName) - 1);
        std::copy_n(name.GetLpcwstr(), units, m_szCacheValueName);
        m_szCacheValueName[units] = L'\0';
    }

    DWORD units = std::size(m_szUserName);
    if (!::GetUserNameW(m_szUserName, &units))
    {
        m_szUserName[0] = L'\0';
        m_hrLast = E_FAIL;
        result = FALSE;
    }
    return result;
}

int CActiveDirectoryGroup::IsGroupNameInList(const wchar_t* name)
{
    m_csMatchedGroup.Empty();
    if (!name)
        return -1;
    CVString wanted = name;
    wanted.MakeUpper();
    const int mark = wanted.Find(kszCommonNameMark);
    if (mark >= 0)
        wanted = wanted.Mid(mark + static_cast<int>(std::size(kszCommonNameMark)) - 1).SpanExcluding(L",");
    for (const CVString& group : m_vGroupNames)
    {
        if (_wcsicmp(group, wanted) == 0)
        {
            m_csMatchedGroup = group;
            return 1;
        }
    }
    return 0;
}

ADG_RESULT CActiveDirectoryGroup::IsLoggedInUserMember(int checkNested)
{
    return IsUserMember(m_szUserName, checkNested);
}

ADG_RESULT CActiveDirectoryGroup::IsUserMember(const wchar_t* userName, int checkNested)
{
    m_dwLastQueryTime = 0;
    const DWORD start = ::GetTickCount();
    const ADG_RESULT result = CheckMembership(userName, checkNested);
    // Another user's answer is not the logged-in user's.
    if (result != ADG_NOT_DECIDED_IN_SPOOLER && userName && _wcsicmp(userName, m_szUserName) == 0)
        ColorAuthorizationCacheEntry().Update(m_szCacheValueName, m_szUserName, GetPtrToMatchedGroup(), m_hrLast,
                                              result);
    m_dwLastQueryTime = ::GetTickCount() - start;
    return result;
}

ADG_RESULT CActiveDirectoryGroup::CheckMembership(const wchar_t* userName, int checkNested)
{
    m_csMatchedGroup.Empty();
    if (IsSpoolerContext())
        return ADG_NOT_DECIDED_IN_SPOOLER;
    if (m_vGroupNames.empty())
        return ADG_NOT_MEMBER;
    if (!m_pServer || !userName)
        return ADG_QUERY_FAILED;

    m_hrLast = m_pServer->Init();
    if (m_pServer->IsAdsiLoadError())
        return ADG_ADSI_LOAD_FAILED;
    if (m_pServer->IsServerOpenFailedError())
        return ADG_SERVER_OPEN_FAILED;
    IDirectorySearch* search = m_pServer->GetPtrToDirectorySearchObj();
    if (!search)
        return ADG_QUERY_FAILED;

    m_csUserDistinguishedName.Empty();
    const CVString filter = CVString::FormatString(kszUserFilter, EscapeLdapFilterValue(userName).GetLpcwstr());
    if (!SetPreferences(search, {{ADS_SEARCHPREF_PAGESIZE, 1}}))
        return ADG_QUERY_FAILED;

    bool found = false;
    m_hrLast = SearchColumns(search, *m_pServer, filter, {L"distinguishedName", L"memberOf"}, false,
                             [&](int, const wchar_t* name, const ADS_SEARCH_COLUMN& column) {
                                 if (column.dwADsType != ADSTYPE_DN_STRING)
                                     return true;
                                 const auto values = ValuesOf(column);
                                 if (IsColumn(name, L"distinguishedName") && !values.empty() && values[0].DNString)
                                     m_csUserDistinguishedName = values[0].DNString;
                                 if (IsColumn(name, L"memberOf") && !found)
                                     for (const ADSVALUE& value : values)
                                     {
                                         // -1 is an error, not a match.
                                         const int answer = IsGroupNameInList(value.DNString);
                                         found = answer == 1;
                                         if (answer != 0)
                                             break;
                                     }
                                 return true;
                             });
    if (!found)
        m_csMatchedGroup.Empty();

    ADG_RESULT nested = ADG_NOT_MEMBER;
    if (!found && checkNested)
        nested = CheckMembershipInNestedGroups();
    if (FAILED(m_hrLast))
        return ADG_QUERY_FAILED;
    return found ? ADG_MEMBER : nested;
}

int CActiveDirectoryGroup::QueryGroupSIDs()
{
    m_vFoundGroups.clear();
    CVString filter = kszGroupFilterStart;
    for (const CVString& group : m_vGroupNames)
        filter += CVString::FormatString(kszGroupFilterPiece, EscapeLdapFilterValue(group).GetLpcwstr());
    filter += kszGroupFilterEnd;

    IDirectorySearch* search = m_pServer->GetPtrToDirectorySearchObj();
    // Without the preference the query ends, yet the nested check goes on with no group to compare.
    if (!SetPreferences(search, {{ADS_SEARCHPREF_PAGESIZE, kdwGroupPageSize}}))
        return TRUE;

    int lastRow = -1;
    m_hrLast = SearchColumns(search, *m_pServer, filter, {L"distinguishedName", L"objectSID"}, true,
                             [&](int row, const wchar_t* name, const ADS_SEARCH_COLUMN& column) {
                                 if (row != lastRow)
                                 {
                                     if (m_vFoundGroups.size() >= knMaxGroups)
                                         return false;
                                     m_vFoundGroups.emplace_back();
                                     lastRow = row;
                                 }
                                 const auto values = ValuesOf(column);
                                 if (values.empty())
                                     return true;
                                 FoundGroup& group = m_vFoundGroups.back();
                                 if (column.dwADsType == ADSTYPE_DN_STRING && IsColumn(name, L"distinguishedName") &&
                                     values[0].DNString)
                                     group.distinguishedName = values[0].DNString;
                                 if (column.dwADsType == ADSTYPE_OCTET_STRING && IsColumn(name, L"objectSID"))
                                     group.sid = BytesOf(values[0]);
                                 return true;
                             });
    return !m_vFoundGroups.empty();
}

ADG_RESULT CActiveDirectoryGroup::CheckMembershipInNestedGroups()
{
    if (m_csUserDistinguishedName.IsEmpty())
        return ADG_QUERY_FAILED;
    if (!QueryGroupSIDs())
        return ADG_NOT_MEMBER;

    win32::ComPtr<IDirectorySearch> user(
        m_pServer->OpenDirectorySearchObjForDN(m_csUserDistinguishedName.GetLpwstrForReadingOnly()));
    if (!user)
        return ADG_QUERY_FAILED;
    const CVString filter =
        CVString::FormatString(kszUserByNameFilter, EscapeLdapFilterValue(m_csUserDistinguishedName).GetLpcwstr());
    if (!SetPreferences(user.Get(), {{ADS_SEARCHPREF_PAGESIZE, 1}, {ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_BASE}}))
        return ADG_QUERY_FAILED;

    bool matched = false;
    m_hrLast = SearchColumns(user.Get(), *m_pServer, filter, {L"tokenGroups"}, false,
                             [&](int, const wchar_t*, const ADS_SEARCH_COLUMN& column) {
                                 if (column.dwADsType != ADSTYPE_OCTET_STRING)
                                     return true;
                                 for (const ADSVALUE& value : ValuesOf(column))
                                 {
                                     // Directory bytes are compared as bytes, whatever they hold.
                                     const ByteBuffer sid = BytesOf(value);
                                     for (const FoundGroup& group : m_vFoundGroups)
                                     {
                                         if (sid.empty() || sid != group.sid)
                                             continue;
                                         m_csMatchedGroup = group.distinguishedName;
                                         matched = true;
                                     }
                                 }
                                 return true;
                             });
    return matched ? ADG_MEMBER : ADG_NOT_MEMBER;
}

ADG_RESULT CActiveDirectoryGroup::CheckCachedMembershipStatusForLoggedInUser()
{
    if (IsSpoolerContext())
        return ADG_NOT_DECIDED_IN_SPOOLER;
    if (!m_szCacheValueName[0])
        return ADG_NOT_MEMBER;
    ColorAuthorizationCacheEntry entry;
    if (!entry.ReadAndVerify(m_szCacheValueName, m_szUserName))
        return ADG_NO_VALID_CACHE_ENTRY;
    const bool member = !entry.GetGroup().IsEmpty();
    if (entry.GetSession() == ColorAuthorizationCacheEntry::GetLogonSessionId())
        return member ? ADG_MEMBER : ADG_NOT_MEMBER;
    return member ? ADG_CACHED_MEMBER_OF_ANOTHER_SESSION : ADG_CACHED_NON_MEMBER_OF_ANOTHER_SESSION;
}

HRESULT CActiveDirectoryGroup::GetLastHresult() const
{
    return m_hrLast;
}

DWORD CActiveDirectoryGroup::GetLastQueryTime() const
{
    return m_dwLastQueryTime;
}

const wchar_t* CActiveDirectoryGroup::GetPtrToUserDistinguishedName() const
{
    return m_csUserDistinguishedName.IsEmpty() ? nullptr : m_csUserDistinguishedName.GetLpcwstr();
}

const wchar_t* CActiveDirectoryGroup::GetPtrToMatchedGroup() const
{
    return m_csMatchedGroup.IsEmpty() ? nullptr : m_csMatchedGroup.GetLpcwstr();
}
