#include "environment/security/RegistryAccessControl.h"

#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Scope.h"

RegistryAccessControl::RegistryAccessControl(HKEY parent, const wchar_t* subKey, bool fullAccess)
    : ResourceAccessControl(SE_REGISTRY_KEY, fullAccess), m_hParent(parent), m_csSubKey(subKey)
{
}

RegistryAccessControl::~RegistryAccessControl()
{
    const win32::LastErrorKeeper keeper;
    m_poKey.reset();
}

HANDLE RegistryAccessControl::GetHandle()
{
    if (m_hObject != INVALID_HANDLE_VALUE)
        return m_hObject;

    long status = ERROR_SUCCESS;
    m_poKey = RegistryKey::CreateRegistryKey(RegistryKey(m_hParent, false), m_csSubKey, DesiredAccess(), status, false);
    if (m_poKey)
        m_hObject = m_poKey->GetKey();
    else
        ::SetLastError(status);
    return m_hObject;
}
