// User: administrator rights, names and the logon session.

#define SECURITY_WIN32

#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <lm.h>
#include <ntsecapi.h>
#include <security.h>
#include <span>
#include <string_view>

namespace
{

constexpr RaiseSite koThreadAdminSidFailed(L"User::IsThreadRunningAsAdmin", 752);
constexpr wchar_t kszIsUserAdmin[] = L"User::IsUserAdmin";
constexpr RaiseSite koLinkedMembershipFailed(kszIsUserAdmin, 829);
constexpr RaiseSite koLinkedTokenFailed(kszIsUserAdmin, 842);
constexpr RaiseSite koVersionFailed(kszIsUserAdmin, 850);
constexpr RaiseSite koMembershipFailed(kszIsUserAdmin, 862);
constexpr RaiseSite koAdminSidFailed(kszIsUserAdmin, 868);
constexpr RaiseSite koProcessTokenFailed(kszIsUserAdmin, 874);
constexpr RaiseSite koDomainCatcher(L"User::GetCurrentUsersDomain", 910);
constexpr RaiseSite koUserNameCatcher(L"User::GetCurrentUserName", 956);

constexpr DWORD kdwFirstMajorVersionWithLinkedTokens = 6;
constexpr DWORD kdwComputerNameRoom = 32767;

// A null token is the calling thread's.
bool IsMember(HANDLE token, PSID group, const RaiseSite& failure)
{
    BOOL member = FALSE;
    if (!::CheckTokenMembership(token, group, &member))
        Raise<ExceptionUserFailure>(failure);
    return member;
}

// The elevated token that User Account Control keeps beside a filtered one; empty when there is none.
win32::UniqueHandle LinkedTokenOf(HANDLE token)
{
    OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof(version)};
    if (!::GetVersionExW(&version))
        Raise<ExceptionUserFailure>(koVersionFailed);
    if (version.dwMajorVersion < kdwFirstMajorVersionWithLinkedTokens)
        return {};

    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (::GetTokenInformation(token, TokenLinkedToken, &linked, sizeof(linked), &size))
        return win32::UniqueHandle(linked.LinkedToken);
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_SUCH_LOGON_SESSION && error != ERROR_PRIVILEGE_NOT_HELD)
        Raise<ExceptionUserFailure>(koLinkedTokenFailed);
    return {};
}

// One text of the workstation service's record of the user, at the level that has that record.
template <class Record>
bool AskWorkstation(DWORD level, wchar_t* Record::*field, CVString& answer, const RaiseSite& catcher)
{
    return CatchAndReport(catcher, false, [&] {
        win32::Unique<BYTE*, ::NetApiBufferFree> record;
        if (::NetWkstaUserGetInfo(nullptr, level, record.Put()) != NERR_Success || !record)
            return false;
        answer = reinterpret_cast<const Record*>(record.Get())->*field;
        return true;
    });
}

bool IsInteractiveSessionOf(const SECURITY_LOGON_SESSION_DATA& session, const CVString& userName)
{
    constexpr ULONG kaulInteractiveTypes[] = {Interactive, RemoteInteractive, CachedInteractive,
                                              CachedRemoteInteractive};
    return session.Sid && session.UserName.Buffer && std::ranges::count(kaulInteractiveTypes, session.LogonType) != 0 &&
           std::wstring_view(session.UserName.Buffer, session.UserName.Length / sizeof(wchar_t)) ==
               userName.GetLpcwstr();
}

} // namespace

bool User::IsThreadRunningAsAdmin() const
{
    SID_IDENTIFIER_AUTHORITY authority = {SECURITY_NT_AUTHORITY};
    win32::UniqueSid administrators;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                    0, administrators.Put()))
        Raise<ExceptionUserFailure>(koThreadAdminSidFailed);
    BOOL member = FALSE;
    return ::CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

bool User::IsUserAdmin() const
{
    win32::UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        Raise<ExceptionUserFailure>(koProcessTokenFailed);

    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE]{};
    DWORD size = sizeof(administrators);
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        Raise<ExceptionUserFailure>(koAdminSidFailed);
    if (IsMember(nullptr, administrators, koMembershipFailed))
        return true;

    const win32::UniqueHandle elevated = LinkedTokenOf(token.Get());
    return elevated && IsMember(elevated.Get(), administrators, koLinkedMembershipFailed);
}

bool User::GetCurrentUserName(CVString& name)
{
    return AskWorkstation(0, &WKSTA_USER_INFO_0::wkui0_username, name, koUserNameCatcher);
}

bool User::GetCurrentUsersDomain(CVString& domain)
{
    return AskWorkstation(1, &WKSTA_USER_INFO_1::wkui1_logon_domain, domain, koDomainCatcher);
}

CVString User::GetUserNameW()
{
    CVString name;
    GetCurrentUserName(name);
    return name;
}

bool User::GetFullyQualifyDomainName(CVString& name)
{
    wchar_t canonical[MAX_PATH]{};
    ULONG size = MAX_PATH;
    if (!::GetUserNameExW(NameCanonical, canonical, &size))
        return false;
    name = win32::BoundedText(canonical);
    if (const int slash = name.Find(L'/'); slash > 0)
        name = name.Left(slash);
    return true;
}

CVString User::GetFullComputerName()
{
    std::vector<wchar_t> name(kdwComputerNameRoom);
    DWORD length = kdwComputerNameRoom;
    return ::GetComputerNameW(name.data(), &length) ? CVString(name.data()) : CVString();
}

bool User::GetCurrentUserLogonTime(FILETIME* time) const
{
    if (!time)
        return false;
    *time = {};

    CVString userName;
    ULONG count = 0;
    win32::Unique<LUID*, ::LsaFreeReturnBuffer> ids;
    if (!GetCurrentUserName(userName) || ::LsaEnumerateLogonSessions(&count, ids.Put()) != ERROR_SUCCESS)
        return false;

    for (LUID& id : std::span(ids.Get(), count))
    {
        win32::Unique<SECURITY_LOGON_SESSION_DATA*, ::LsaFreeReturnBuffer> session;
        if (::LsaGetLogonSessionData(&id, session.Put()) == ERROR_SUCCESS && session &&
            IsInteractiveSessionOf(*session.Get(), userName))
        {
            *time = {session->LogonTime.LowPart, static_cast<DWORD>(session->LogonTime.HighPart)};
            return true;
        }
    }
    return false;
}
