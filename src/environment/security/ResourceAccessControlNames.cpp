// ResourceAccessControl: accounts, their SIDs and their names.

#include "environment/security/ResourceAccessControl.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <sddl.h>

namespace
{

constexpr wchar_t kszSystemAccounts[] = L"S-1-5-XX";
constexpr wchar_t kszAnonymousOwner[] = L"S-ANONYMOUS";
constexpr wchar_t kszLowOwner[] = L"S-LOW";
constexpr wchar_t kszUnknownOwner[] = L"S-UNKNOWN";

// Runs an account lookup, bool(Unit* answer, DWORD* size, wchar_t* domain, DWORD* domainSize), and once more with the
// room it asks for. Empty, with the last error, when it fails.
template <class Unit, class Lookup>
std::vector<Unit> LookUpAccount(Lookup lookup)
{
    constexpr DWORD kdwUsualRoom = 32;
    DWORD size = kdwUsualRoom;
    DWORD domainSize = kdwUsualRoom;
    for (int attempts = 2; attempts > 0; --attempts)
    {
        std::vector<Unit> answer(size);
        std::vector<wchar_t> domain(domainSize);
        if (lookup(answer.data(), &size, domain.data(), &domainSize))
            return answer;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        // For the text that did fit, the size reported may leave out the terminator.
        size = std::max<DWORD>(size, answer.size());
        domainSize = std::max<DWORD>(domainSize, domain.size());
    }
    return {};
}

// Local System, Local Service and Network Service are S-1-5-18, -19 and -20.
bool IsServiceAccount(const CVString& sid)
{
    const CVString authority = L"S-1-5-";
    const CVString rest = sid.Mid(authority.GetLength());
    return sid.Find(authority) == 0 && rest.GetLength() == 2 && rest.IsContainNumericCharsOnly();
}

CVString OwnerOf(HANDLE token)
{
    const auto fetched = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetTokenInformation(token, TokenUser, data, size, needed);
    });
    const TOKEN_USER* user = fetched ? fetched->As<TOKEN_USER>() : nullptr;
    win32::UniqueLocal<wchar_t> sid;
    if (!user || !::ConvertSidToStringSidW(user->User.Sid, sid.Put()))
        return kszUnknownOwner;
    return IsServiceAccount(sid.Get()) ? kszSystemAccounts : sid.Get();
}

} // namespace

CVString ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner() const
{
    win32::UniqueHandle token;
    if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, token.Put()) ||
        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        return OwnerOf(token.Get());

    switch (::GetLastError())
    {
    case ERROR_CANT_OPEN_ANONYMOUS:
        return kszAnonymousOwner;
    case ERROR_ACCESS_DENIED:
        return kszLowOwner;
    default:
        return kszUnknownOwner;
    }
}

CVString ResourceAccessControl::GetRegKeyNameForSystemAccounts()
{
    return kszSystemAccounts;
}

bool ResourceAccessControl::GetTrusteeNameFromStringSid(CVString sid, CVString& name)
{
    name.Empty();
    win32::UniqueLocal<> converted;
    return ::ConvertStringSidToSidW(sid, converted.Put()) && GetTrusteeNameFromSid(converted.Get(), name);
}

bool ResourceAccessControl::GetTrusteeNameFromSid(PSID sid, CVString& name)
{
    name.Empty();
    const auto found = LookUpAccount<wchar_t>([&](wchar_t* answer, DWORD* size, wchar_t* domain, DWORD* domainSize) {
        SID_NAME_USE use{};
        return ::LookupAccountSidW(nullptr, sid, answer, size, domain, domainSize, &use);
    });
    if (found.empty())
        return false;
    name = win32::BoundedText(found.data(), found.size() * sizeof(wchar_t));
    return true;
}

ByteBuffer ResourceAccessControl::GetSidFromTrustee(const wchar_t* name) const
{
    // The system would answer a missing name with the local domain.
    if (!name || !*name)
    {
        ::SetLastError(ERROR_NONE_MAPPED);
        return {};
    }
    const auto sid = LookUpAccount<BYTE>([&](BYTE* answer, DWORD* size, wchar_t* domain, DWORD* domainSize) {
        SID_NAME_USE use{};
        return ::LookupAccountNameW(nullptr, name, answer, size, domain, domainSize, &use);
    });
    return {sid.begin(), sid.end()};
}
