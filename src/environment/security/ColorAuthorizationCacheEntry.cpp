#include "environment/security/ColorAuthorizationCacheEntry.h"

#include "environment/security/CActiveDirectoryGroup.h"
#include "environment/security/ThreadTokenManager.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <optional>

namespace
{

constexpr wchar_t kszEntryFormat[] = L"Ses:%u; TS:%u; Group:%s; HR:%u; Sec:%u";
// A session value that cannot be read changes with these bits of the tick count.
constexpr DWORD kdwTickSessionMask = 0xFFF00000;
constexpr int knFormatRoom = 100;

// The number after a field's mark.
std::optional<DWORD> NumberAfter(const CVString& text, const wchar_t* mark)
{
    const int at = text.Find(mark);
    if (at < 0)
        return std::nullopt;
    return static_cast<DWORD>(wcstoul(text.GetLpcwstr() + at + wcslen(mark), nullptr, 10));
}

} // namespace

ColorAuthorizationCacheEntry::ColorAuthorizationCacheEntry()
{
    if (!ThreadTokenManager::IsThisThreadImpersonating())
        return;
    // HKEY_CURRENT_USER would be the process's user: without the client's hive there is no cache.
    HKEY user = nullptr;
    m_hRoot = ::RegOpenCurrentUser(KEY_ALL_ACCESS, &user) == ERROR_SUCCESS ? user : nullptr;
}

ColorAuthorizationCacheEntry::~ColorAuthorizationCacheEntry()
{
    if (m_hRoot && m_hRoot != HKEY_CURRENT_USER)
        ::RegCloseKey(m_hRoot);
}

void ColorAuthorizationCacheEntry::Clear()
{
    m_dwSession = 0;
    m_dwTimeStamp = 0;
    m_csGroup.Empty();
    m_dwHresult = 0;
    m_dwChecksum = 0;
}

bool ColorAuthorizationCacheEntry::ReadAndVerify(const wchar_t* valueName, const wchar_t* userName)
{
    Clear();
    win32::UniqueKey key;
    if (!m_hRoot || !valueName || ::RegOpenKeyExW(m_hRoot, kszCacheKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    ByteBuffer bytes;
    bytes.assign(size, 0);
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // The text ends where the value does, terminated or not.
    const CVString text = win32::BoundedText(bytes.data(), std::min<size_t>(size, bytes.size()));
    const auto session = NumberAfter(text, L"Ses:");
    const auto time = NumberAfter(text, L"TS:");
    const auto hresult = NumberAfter(text, L"HR:");
    const auto checksum = NumberAfter(text, L"Sec:");
    const int group = text.Find(L"Group:");
    if (text.IsEmpty() || !session || !time || !hresult || !checksum || group < 0)
        return false;

    m_dwSession = *session;
    m_dwTimeStamp = *time;
    m_dwHresult = *hresult;
    m_dwChecksum = *checksum;
    m_csGroup = text.Mid(group + static_cast<int>(wcslen(L"Group:"))).SpanExcluding(L";");
    if (ComputeChecksum(valueName, userName) == m_dwChecksum)
        return true;

    if (::RegOpenKeyExW(m_hRoot, kszCacheKey, 0, KEY_WRITE, key.Put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(key.Get(), valueName);
    Clear();
    return false;
}

DWORD ColorAuthorizationCacheEntry::ComputeChecksum(const wchar_t* valueName, const wchar_t* userName) const
{
    if (!valueName || !userName)
        return 0;
    // The numbers are hashed as signed text, while they are stored unsigned; stored entries depend on it.
    return CActiveDirectoryGroup::HashInt(static_cast<int>(m_dwHresult)) +
           CActiveDirectoryGroup::HashString(m_csGroup.GetLpwstrForReadingOnly()) +
           CActiveDirectoryGroup::HashInt(static_cast<int>(m_dwTimeStamp)) +
           CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(valueName)) +
           CActiveDirectoryGroup::HashInt(static_cast<int>(m_dwSession)) +
           CActiveDirectoryGroup::HashString(const_cast<wchar_t*>(userName));
}

void ColorAuthorizationCacheEntry::Update(const wchar_t* valueName, const wchar_t* userName,
                                          const wchar_t* matchedGroup, HRESULT result, int membership)
{
    if (!valueName || !*valueName || !userName)
        return;
    if (!ReadAndVerify(valueName, userName))
        Clear();
    m_dwSession = GetLogonSessionId();
    if (membership == 0 || membership == 1)
    {
        m_dwTimeStamp = static_cast<DWORD>(::time(nullptr));
        m_csGroup = matchedGroup ? matchedGroup : L"";
        m_dwHresult = static_cast<DWORD>(result);
    }
    else if (m_dwHresult == 0)
        m_dwHresult = static_cast<DWORD>(E_FAIL);
    m_dwChecksum = ComputeChecksum(valueName, userName);

    CVString text;
    text.GetBuffer(m_csGroup.GetLength() + static_cast<int>(std::size(kszEntryFormat)) + knFormatRoom);
    text.ReleaseBuffer(0);
    text.Format(kszEntryFormat, m_dwSession, m_dwTimeStamp, m_csGroup.GetLpcwstr(), m_dwHresult, m_dwChecksum);
    WriteColorAuthorizationValue(valueName, text);
}

bool ColorAuthorizationCacheEntry::WriteColorAuthorizationValue(const wchar_t* valueName, const CVString& text)
{
    win32::UniqueKey key;
    wchar_t noClass[] = L"";
    if (!m_hRoot ||
        ::RegCreateKeyExW(m_hRoot, kszCacheKey, 0, noClass, 0, KEY_WRITE, nullptr, key.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD size = (text.GetLength() + 1) * sizeof(wchar_t);
    return ::RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetLpcwstr()), size) ==
           ERROR_SUCCESS;
}

DWORD ColorAuthorizationCacheEntry::GetLogonSessionId()
{
    win32::UniqueHandle token;
    const bool opened = ThreadTokenManager::IsThisThreadImpersonating()
                            ? ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, token.Put())
                            : ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put());
    TOKEN_STATISTICS statistics{};
    DWORD size = 0;
    DWORD session = 0;
    if (opened && ::GetTokenInformation(token.Get(), TokenStatistics, &statistics, sizeof(statistics), &size))
        session = static_cast<DWORD>(statistics.AuthenticationId.HighPart) ^ statistics.AuthenticationId.LowPart;
    return session ? session : ::GetTickCount() & kdwTickSessionMask;
}
