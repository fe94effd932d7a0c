#include "environment/system/OperatingSystem.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <utility>

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor)
{
    OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof(version)};
    return ::GetVersionExW(&version) &&
           std::pair(version.dwMajorVersion, version.dwMinorVersion) >= std::pair(major, minor);
}

CVString OperatingSystem::GetNameOfModule(HINSTANCE module, bool fullPath)
{
    const CVString path = VorlaUtilities::getModuleName(module);
    return fullPath ? path : VorlaUtilities::getFileNameFromFullPath(path);
}

CVString OperatingSystem::GetNameOfModule(bool fullPath) const
{
    return GetNameOfModule(m_hModule, fullPath);
}
