// VProcess: the tokens of processes and of the logged-on user.

#include "environment/system/VProcess.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Accounts.h"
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

    ByteBuffer user = win32::UserSidOf(token.Get());
    const auto name = user.empty() ? std::nullopt : win32::AccountNameOf(user.data());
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
