#pragma once

#include "environment/security/ResourceAccessControl.h"

#include <memory>

class RegistryKey;

// The rights and integrity level of a registry key, which is opened on first use and created when it is missing.
class Q4UTIL_API RegistryAccessControl : public ResourceAccessControl
{
public:
    // The parent stays the caller's. Without fullAccess rights and level can only be read.
    RegistryAccessControl(HKEY parent, const wchar_t* subKey, bool fullAccess);
    ~RegistryAccessControl() override;

protected:
    HANDLE GetHandle() override;

private:
    HKEY m_hParent;
    CVString m_csSubKey;
    std::unique_ptr<RegistryKey> m_poKey;
};
