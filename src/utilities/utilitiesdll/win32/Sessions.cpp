#include "utilities/utilitiesdll/win32/Sessions.h"

namespace win32
{

std::vector<DWORD> ActiveSessions()
{
    return TryListActiveSessions().value_or(std::vector<DWORD>());
}

std::optional<std::vector<DWORD>> TryListActiveSessions()
{
    UniqueWts<WTS_SESSION_INFOW> sessions;
    DWORD count = 0;
    if (!::WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, sessions.Put(), &count))
        return std::nullopt;

    std::vector<DWORD> active;
    for (DWORD index = 0; index < count; ++index)
    {
        if (sessions.Get()[index].State == WTSActive)
            active.push_back(sessions.Get()[index].SessionId);
    }
    return active;
}

} // namespace win32
