#include "utilities/utilitiesdll/win32/Accounts.h"

#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <aclapi.h>
#include <algorithm>

namespace win32
{

namespace
{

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
        // A size that is reported may leave out the terminator.
        size = std::max<DWORD>(size + 1, answer.size());
        domainSize = std::max<DWORD>(domainSize + 1, domain.size());
    }
    return {};
}

} // namespace

ByteBuffer UserSidOf(HANDLE token)
{
    const auto fetched = FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetTokenInformation(token, TokenUser, data, size, needed);
    });
    const TOKEN_USER* user = fetched ? fetched->As<TOKEN_USER>() : nullptr;
    if (!user)
        return {};
    return {static_cast<const BYTE*>(user->User.Sid), ::GetLengthSid(user->User.Sid)};
}

std::optional<CVString> AccountNameOf(PSID sid)
{
    const auto name = LookUpAccount<wchar_t>([&](wchar_t* answer, DWORD* size, wchar_t* domain, DWORD* domainSize) {
        SID_NAME_USE use{};
        return ::LookupAccountSidW(nullptr, sid, answer, size, domain, domainSize, &use);
    });
    if (name.empty())
        return std::nullopt;
    return BoundedText(name.data(), name.size() * sizeof(wchar_t));
}

ByteBuffer AccountSidOf(const wchar_t* name)
{
    const auto sid = LookUpAccount<BYTE>([&](BYTE* answer, DWORD* size, wchar_t* domain, DWORD* domainSize) {
        SID_NAME_USE use{};
        return ::LookupAccountNameW(nullptr, name, answer, size, domain, domainSize, &use);
    });
    return {sid.begin(), sid.end()};
}

ByteBuffer CallerSid()
{
    UniqueHandle token;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put()) &&
        !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        return {};
    return UserSidOf(token.Get());
}

ByteBuffer OwnerOf(HANDLE object)
{
    PSID owner = nullptr;
    UniqueLocal<> descriptor;
    if (::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          descriptor.PutVoid()) != ERROR_SUCCESS ||
        !owner || !::IsValidSid(owner))
        return {};
    return {static_cast<const BYTE*>(owner), ::GetLengthSid(owner)};
}

bool IsOwnedByCallerOrSystem(HANDLE object)
{
    ByteBuffer owner = OwnerOf(object);
    if (owner.empty())
        return false;
    if (owner == CallerSid())
        return true;
    return ::IsWellKnownSid(owner.data(), WinLocalSystemSid) ||
           ::IsWellKnownSid(owner.data(), WinBuiltinAdministratorsSid);
}

} // namespace win32
