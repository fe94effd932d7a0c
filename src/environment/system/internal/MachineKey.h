#pragma once

#include "utilities/registry/RegistryKey.h"

namespace system_keys
{

// Opens a key of HKEY_LOCAL_MACHINE to read; false, with the target as it was, when it does not open.
inline bool OpenMachineKey(RegistryKey& key, const CVString& path)
{
    return RegistryKey::OpenRegistryKey(key, RegistryKey(HKEY_LOCAL_MACHINE, false), path, KEY_READ);
}

// The string value that holds the dotted version of a .NET Framework setup key.
inline constexpr wchar_t kszVersionValue[] = L"Version";

} // namespace system_keys
