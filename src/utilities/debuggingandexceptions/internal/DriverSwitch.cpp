/*
 * Reads a yes-or-no setting from below the driver's versioned registry path; a key that does not
 * open, an unreadable value or an exception on the way all count as off.
 */
#include "utilities/debuggingandexceptions/internal/DriverSwitch.h"

#include "environment/security/User.h"
#include "utilities/registry/RegistryKey.h"

bool ReadDriverSwitch(HKEY root, const wchar_t* subKey, const CVString& valueName) noexcept
{
    try
    {
        RegistryKey key;
        // No separator is added between the two parts.
        const CVString path = User::GetUserBasePathFromRegistry(true) + subKey;
        if (!RegistryKey::OpenRegistryKey(key, RegistryKey(root, false), path, KEY_READ))
            return false;
        return key.GetBooleanValue(valueName, false);
    }
    catch (...)
    {
        return false;
    }
}
