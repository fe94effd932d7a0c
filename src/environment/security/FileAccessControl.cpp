#include "environment/security/FileAccessControl.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Unique.h"

FileAccessControl::FileAccessControl(const CVString& path, bool fullAccess)
    : ResourceAccessControl(SE_FILE_OBJECT, fullAccess), m_csPath(path)
{
    OperatingSystem::RemoveTrailingBackslashIfPresent(m_csPath);
}

FileAccessControl::~FileAccessControl()
{
    const win32::UniqueHandle file(m_hObject);
}

HANDLE FileAccessControl::GetHandle()
{
    if (m_hObject == INVALID_HANDLE_VALUE)
    {
        m_hObject = ::CreateFileW(m_csPath, DesiredAccess(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    return m_hObject;
}
