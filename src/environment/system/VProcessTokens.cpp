// VProcess: the tokens of processes and of the logged-on user.

#include "environment/system/VProcess.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Sessions.h"

namespace
{

constexpr DWORD kdwSessionWhenNoneIsActive = 0;

win32::UniqueHandle OpenTokenOf(HANDLE process, DWORD access)
{
    win32::UniqueHandle token;
    if (!::OpenProcessToken(process, access, token.Put()))
        return {};
    return token;
}

std::optional<CVString> AccountNameOf(HANDLE token)
{
    const auto user = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetTokenInformation(token, TokenUser, data, size, needed);
    });
    if (!user || !user->As<TOKEN_USER>())
        return std::nullopt;

    const PSID sid = user->As<TOKEN_USER>()->User.Sid;
    DWORD nameUnits = 0;
    DWORD domainUnits = 0;
    SID_NAME_USE use{};
    ::LookupAccountSidW(nullptr, sid, nullptr, &nameUnits, nullptr, &domainUnits, &use);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || nameUnits == 0 || domainUnits == 0)
        return std::nullopt;
    std::vector<wchar_t> name(nameUnits);
    std::vector<wchar_t> domain(domainUnits);
    if (!::LookupAccountSidW(nullptr, sid, name.data(), &nameUnits, domain.data(), &domainUnits, &use))
        return std::nullopt;
    return name.data();
}

} // namespace

VProcess::~VProcess()
{
    CloseProcessToken();
    FreeUserToken();
}

CVString VProcess::GetProcessOwner(HANDLE process)
{
    const win32::UniqueHandle token = OpenTokenOf(process, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    if (!token)
        Raise<ExceptionProcessFailure>(L"VProcess::GetProcessOwner");

    // The previous state names only what was changed, so putting it back is harmless when nothing was.
    TOKEN_PRIVILEGES previous{};
    const win32::ScopeExit restore(
        [&] { ::AdjustTokenPrivileges(token.Get(), FALSE, &previous, 0, nullptr, nullptr); });
    EnableTokenPrivilege(token.Get(), SE_TCB_NAME, previous);

    const auto name = AccountNameOf(token.Get());
    if (!name)
        Raise<ExceptionProcessFailure>(L"VProcess::GetProcessOwner");
    return *name;
}

CVString VProcess::GetProcessOwner()
{
    return GetProcessOwner(::GetCurrentProcess());
}

bool VProcess::EnableTokenPrivilege(HANDLE token, const CVString& privilege, TOKEN_PRIVILEGES& previous)
{
    TOKEN_PRIVILEGES wanted{.PrivilegeCount = 1, .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
    DWORD size = 0;
    return ::LookupPrivilegeValueW(nullptr, privilege, &wanted.Privileges[0].Luid) &&
           ::AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous), &previous, &size) &&
           ::GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

HANDLE VProcess::CreateProcessToken(DWORD access)
{
    CloseProcessToken();
    m_hProcessToken = OpenTokenOf(::GetCurrentProcess(), access).Release();
    if (!m_hProcessToken)
        Raise<ExceptionUserFailure>(L"VProcess::CreateProcessToken");
    return m_hProcessToken;
}

void VProcess::CloseProcessToken()
{
    const win32::UniqueHandle closing(std::exchange(m_hProcessToken, nullptr));
}

HANDLE VProcess::GetTokenForLoggedInUser()
{
    FreeUserToken();
    const std::vector<DWORD> sessions = win32::ActiveSessions();
    win32::UniqueHandle primary;
    if (!::WTSQueryUserToken(sessions.empty() ? kdwSessionWhenNoneIsActive : sessions.front(), primary.Put()) ||
        !primary)
        return INVALID_HANDLE_VALUE;

    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    if (!::DuplicateTokenEx(primary.Get(), MAXIMUM_ALLOWED, &inheritable, SecurityImpersonation, TokenImpersonation,
                            &m_hUserToken))
        m_hUserToken = primary.Release();
    return m_hUserToken;
}

void VProcess::FreeUserToken()
{
    const win32::UniqueHandle closing(std::exchange(m_hUserToken, INVALID_HANDLE_VALUE));
}
