// User: making the areas that low-integrity processes may write to.

#include "environment/security/internal/UserFolder.h"
#include "environment/security/RegistryAccessControl.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VFolder.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <shlobj.h>

namespace
{

constexpr const wchar_t* kszBuiltInUsers = L"S-1-5-32-545";
constexpr const wchar_t* kszNetworkService = L"S-1-5-20";

// Everything but running files and changing who may. The system's masks share bits, which is harmless here.
// NOLINTNEXTLINE(misc-redundant-expression)
constexpr DWORD kdwFolderRights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_DELETE_CHILD | DELETE;
constexpr DWORD kdwKeyRights = GENERIC_READ | GENERIC_WRITE | KEY_READ | KEY_WRITE | DELETE;

bool OpenToAllUsers(ResourceAccessControl& object, DWORD rights)
{
    // One account's failure does not cost the other its rights.
    bool granted = true;
    DWORD error = ERROR_SUCCESS;
    for (const wchar_t* sid : {kszBuiltInUsers, kszNetworkService})
    {
        CVString trustee;
        if (!ResourceAccessControl::GetTrusteeNameFromStringSid(sid, trustee) ||
            !object.ChangeAccessRightsAndIntegrityLevel(rights, GRANT_ACCESS, SECURITY_MANDATORY_LOW_RID, trustee))
        {
            granted = false;
            error = ::GetLastError();
        }
    }
    ::SetLastError(error);
    return granted;
}

// Any user may have put a link there, and its target must not be opened to all users. Should one appear after the
// test, the handle is the link's own.
win32::UniqueHandle OpenFolderUnlessLink(const CVString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return win32::UniqueHandle(
        ::CreateFileW(path, STANDARD_RIGHTS_REQUIRED, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

CVString BaseFolder(const wchar_t* name, bool trailingSlash)
{
    // The root does not matter here, and choosing one would ask what kind of process this is.
    const CVString common = User(HKEY_LOCAL_MACHINE, {}).GetPersonalFolderPath(CSIDL_COMMON_APPDATA);
    return common + L"\\Vorla\\PrinterDriver\\V5.0\\" + name + (trailingSlash ? L"\\" : L"");
}

CVString FolderOf(const CVString& owner, bool create, bool trailingSlash, const RaiseSite& site)
{
    const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
    const CVString folder = base + owner + (trailingSlash ? L"\\" : L"");
    if (create)
        CreateUserFolder(folder, site);
    return folder;
}

} // namespace

bool IsLinkBelowLowIntegrityBase(const CVString& path)
{
    const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
    if (path.FindNoCase(base) != 0)
        return false;
    for (int end = base.GetLength(); end < path.GetLength(); ++end)
    {
        end = path.Find(L'\\', end);
        if (end < 0)
            end = path.GetLength();
        if (win32::IsLink(path.Left(end)))
            return true;
    }
    return false;
}

bool EnsureFolderUnlessLink(const CVString& folder)
{
    // Before, so that nothing is made where a link leads; after, for a link that appeared meanwhile.
    if (IsLinkBelowLowIntegrityBase(folder))
        return false;
    if (VFolder::DoesFolderExist(folder) != 1 && !OperatingSystem::CreateDirectoryW(folder))
        return false;
    return !IsLinkBelowLowIntegrityBase(folder);
}

void CreateUserFolder(const CVString& folder, const RaiseSite& site)
{
    const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
    if (folder.FindNoCase(base) == 0 && VFolder::DoesFolderExist(base) != 1)
        User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    if (!EnsureFolderUnlessLink(folder) && IsLinkBelowLowIntegrityBase(folder))
        Raise<ExceptionUserFailure>(site, L"A low-integrity folder is a link and is not used: " + folder);
}

CVString User::GetBaseLowIntegrityFolderPathCreatedAtInstall(bool trailingSlash)
{
    return BaseFolder(L"Low2", trailingSlash);
}

CVString User::GetBaseLowIntegrityFolderPathCreatedAtInstallOld(bool trailingSlash)
{
    return BaseFolder(L"Low", trailingSlash);
}

bool User::CreateBaseLowIntegrityFolderPathAndSetAccessControl()
{
    ::SetLastError(ERROR_SUCCESS);
    const CVString path = GetBaseLowIntegrityFolderPathCreatedAtInstall(false);
    if (!OperatingSystem::CreateDirectoryW(path))
        return false;
    const win32::UniqueHandle handle = OpenFolderUnlessLink(path);
    if (!handle)
        return false;
    ResourceAccessControl folder(SE_FILE_OBJECT, handle.Get());
    return OpenToAllUsers(folder, kdwFolderRights);
}

bool User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl()
{
    ::SetLastError(ERROR_SUCCESS);
    HKEY root = nullptr;
    CVString name;
    GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, name);
    long status = ERROR_SUCCESS;
    if (!RegistryKey::CreateRegistryKey(RegistryKey(root, false), name, KEY_ALL_ACCESS, status, false))
    {
        ::SetLastError(status);
        return false;
    }
    RegistryAccessControl key(root, name, true);
    return OpenToAllUsers(key, kdwKeyRights);
}

CVString User::GetCurrentUsersLowIntegrityFolderPath(bool create, bool trailingSlash)
{
    return FolderOf(ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner(), create, trailingSlash,
                    L"User::GetCurrentUsersLowIntegrityFolderPath");
}

CVString User::GetSpoolersLowIntegrityFolderPath(bool create)
{
    return FolderOf(ResourceAccessControl::GetRegKeyNameForSystemAccounts(), create, true,
                    L"User::GetSpoolersLowIntegrityFolderPath");
}
