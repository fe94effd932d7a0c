#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// Facts about the running Windows, and operations on its modules and folders.
class Q4UTIL_API OperatingSystem
{
public:
    // Compares with the version that Windows reports to this process; false when it cannot be read.
    static bool IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor);

    // The path, or only the file name, of a module; null names the process's executable.
    static CVString GetNameOfModule(HINSTANCE module, bool fullPath);
    // The same for the held module.
    CVString GetNameOfModule(bool fullPath) const;

private:
    HINSTANCE m_hModule = nullptr;
};
