#include "environment/security/ImpersonateMainSessionUserWrapper.h"

#include "environment/system/DriverLoadedContext.h"
#include "utilities/utilitiesdll/win32/Sessions.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <wtsapi32.h>

namespace
{

// Before Windows Vista this is the console's session.
constexpr DWORD kdwFallbackSession = 0;

win32::UniqueHandle MainSessionUserToken()
{
    win32::UniqueHandle token;
    const auto sessions = win32::TryListActiveSessions();
    if (!sessions || !::WTSQueryUserToken(sessions->empty() ? kdwFallbackSession : sessions->front(), token.Put()))
        return {};
    return token;
}

} // namespace

ImpersonateMainSessionUserWrapper::ImpersonateMainSessionUserWrapper(bool onlyInSpooler)
{
    if (onlyInSpooler && !DriverLoadedContext().IsSpoolerContext())
        return;

    // An impersonation that could not be put back is not given up.
    win32::UniqueHandle earlier;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, earlier.Put()) &&
        ::GetLastError() != ERROR_NO_TOKEN)
        return;

    m_hUserToken = MainSessionUserToken().Release();
    if (!m_hUserToken)
        return;
    m_hEarlierToken = earlier.Release();
    ::ImpersonateLoggedOnUser(m_hUserToken);
}

ImpersonateMainSessionUserWrapper::~ImpersonateMainSessionUserWrapper()
{
    const win32::LastErrorKeeper keeper;
    const win32::UniqueHandle user(m_hUserToken);
    const win32::UniqueHandle earlier(m_hEarlierToken);
    if (earlier)
        ::SetThreadToken(nullptr, earlier.Get());
    else if (user)
        ::RevertToSelf();
}
