// VorlaUtilities: what kind of process this is, and the message box that reaches a user from any of them.

#include "environment/security/ResourceAccessControl.h"
#include "environment/system/DriverLoadedContext.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Sessions.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <wtsapi32.h>

namespace
{

constexpr DWORD kdwServicesSession = 0;
constexpr DWORD kdwFirstMajorVersionWithServicesSession = 6;

constexpr wchar_t kszSeveralSessionsWarning[] =
    L"\n\nWARNING: This message may have been displayed in the wrong user session because multiple active sessions "
    L"were found, and this code does not have the context information needed to determine which session initiated the "
    L"call into the print driver.";

bool HasVisibleWindowStation()
{
    const HWINSTA station = ::GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    return station && ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr) &&
           (flags.dwFlags & WSF_VISIBLE);
}

std::optional<int> AskInSession(DWORD session, const CVString& text, const CVString& caption, unsigned int style)
{
    DWORD answer = 0;
    if (!::WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, caption.GetLpwstrForReadingOnly(),
                           caption.GetLength() * sizeof(wchar_t), text.GetLpwstrForReadingOnly(),
                           text.GetLength() * sizeof(wchar_t), style, 0, &answer, TRUE))
        return std::nullopt;
    return static_cast<int>(answer);
}

} // namespace

CVString VorlaUtilities::GetUniqueMutexName(const CVString& first, const CVString& second)
{
    return ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner() + L'_' + first + L'_' + second;
}

bool VorlaUtilities::IsValidHandle(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE;
}

HKEY VorlaUtilities::GetRegistryHiveByContext()
{
    return DriverLoadedContext().IsSpoolerContext() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool VorlaUtilities::MayBeANonInteractiveProcess()
{
    DWORD session = kdwServicesSession;
    const bool inUserSession =
        ::ProcessIdToSessionId(::GetCurrentProcessId(), &session) && session != kdwServicesSession;
    if (!inUserSession && OperatingSystem::IsOsVersionGreaterThanOrEqual(kdwFirstMajorVersionWithServicesSession, 0))
        return true;
    return !HasVisibleWindowStation();
}

int VorlaUtilities::NoHangDebugMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned int flags)
{
    const wchar_t* specialKind = nullptr;
    if (MayBeANonInteractiveProcess())
        specialKind = L"Non-Interactive Process";
    else if (::GetModuleHandleW(L"mscoree.dll"))
        specialKind = L"Process with managed code";
    if (specialKind)
    {
        owner = nullptr;
        flags |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    }
    const CVString title = SafeFormatString(L"%s (%s: %s)", caption, specialKind ? specialKind : L"Process",
                                            OperatingSystem::GetNameOfModule(nullptr, false).GetLpcwstr());

    const std::vector<DWORD> sessions = win32::ActiveSessions();
    const CVString message = CVString(text) + (sessions.size() > 1 ? kszSeveralSessionsWarning : L"");
    if (!sessions.empty())
    {
        if (const auto answer = AskInSession(sessions.front(), message, title, flags))
            return *answer;
    }
    return ::MessageBoxW(owner, message, title + L" (MB_SERVICE_NOTIFICATION)", flags);
}
