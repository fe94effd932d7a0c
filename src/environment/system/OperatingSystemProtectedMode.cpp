// OperatingSystem: whether this is a browser's protected-mode process, which must leave the user's hive alone.

#include "environment/security/User.h"
#include "environment/system/Application.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Module.h"

StaticLibCriticalResource OperatingSystem::m_StaticLibCriticalResource;
CVString OperatingSystem::m_csDLLPath;
bool OperatingSystem::m_bInProtectedModeProcess = false;

namespace
{

constexpr wchar_t kszBrowserModule[] = L"ieframe.dll";

bool IsWow64PrintHost()
{
    const CVString path = Application().GetCallingApplicationPathAndFilename();
    return VorlaUtilities::getFileNameFromFullPath(path) == L"splwow64.exe";
}

bool CanCreateAUserKey()
{
    const CVString path = User().BuildRegistryPath(L"IEProtectedModeTest", true, false);
    long status = ERROR_SUCCESS;
    return RegistryKey::CreateRegistryKey(RegistryKey(HKEY_CURRENT_USER, false), path, KEY_READ | KEY_WRITE, status,
                                          false) != nullptr;
}

bool ProbeProtectedMode()
{
    const win32::UniqueModule browser = win32::LoadSystemModule(kszBrowserModule);
    const auto ask = win32::FindFunction<HRESULT WINAPI(BOOL*)>(browser.Get(), "IEIsProtectedModeProcess");
    if (!ask)
        return false;

    // The browser answers only for its own processes, but the host that prints for it shares its restrictions.
    BOOL isProtected = FALSE;
    if (ask(&isProtected) == E_NOTIMPL && OperatingSystem::IsOsVersionVistaOrLater() && IsWow64PrintHost() &&
        !CanCreateAUserKey())
        return true;
    return isProtected;
}

} // namespace

bool OperatingSystem::IsIeProtectedModeProcess()
{
    const OwnedStaticLibCriticalResource lock(m_StaticLibCriticalResource);
    if (m_csDLLPath.IsBlank())
    {
        // Marked as run first: a question asked again while the probe runs gets no second probe.
        m_csDLLPath = GetSystemDirectoryW() + L'\\' + kszBrowserModule;
        m_bInProtectedModeProcess = ProbeProtectedMode();
    }
    return m_bInProtectedModeProcess;
}

bool OperatingSystem::IsOkToWriteToHkcu()
{
    return RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() && !IsIeProtectedModeProcess();
}
