// ResourceAccessControl: accounts, their SIDs and their names.

#include "environment/security/ResourceAccessControl.h"
#include "utilities/utilitiesdll/win32/Accounts.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <sddl.h>

namespace
{

constexpr wchar_t kszSystemAccounts[] = L"S-1-5-XX";
constexpr wchar_t kszAnonymousOwner[] = L"S-ANONYMOUS";
constexpr wchar_t kszLowOwner[] = L"S-LOW";
constexpr wchar_t kszUnknownOwner[] = L"S-UNKNOWN";

// Local System, Local Service and Network Service are S-1-5-18, -19 and -20.
bool IsServiceAccount(const CVString& sid)
{
    const CVString authority = L"S-1-5-";
    const CVString rest = sid.Mid(authority.GetLength());
    return sid.Find(authority) == 0 && rest.GetLength() == 2 && rest.IsContainNumericCharsOnly();
}

CVString OwnerOf(HANDLE token)
{
    ByteBuffer user = win32::UserSidOf(token);
    win32::UniqueLocal<wchar_t> sid;
    if (user.empty() || !::ConvertSidToStringSidW(user.data(), sid.Put()))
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
    const auto found = win32::AccountNameOf(sid);
    name = found.value_or(CVString());
    return found.has_value();
}

ByteBuffer ResourceAccessControl::GetSidFromTrustee(const wchar_t* name) const
{
    // The system would answer a missing name with the local domain.
    if (!name || !*name)
    {
        ::SetLastError(ERROR_NONE_MAPPED);
        return {};
    }
    return win32::AccountSidOf(name);
}
