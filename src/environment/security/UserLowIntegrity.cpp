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

// Any user may have put a link there, and its target must not be opened to all users. Held first, the folder can
// no longer be swapped for one once it is checked.
win32::UniqueHandle OpenFolderUnlessLink(const CVString& path)
{
    win32::UniqueHandle folder = win32::OpenPinned(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    if (folder && win32::IsPinnedLink(folder.Get(), path))
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder;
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

win32::PinnedFolders PinBelowLowIntegrityBase(const CVString& folder, bool create)
{
    return {User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true), folder, create};
}

void CreateUserFolder(const CVString& folder, const RaiseSite& site)
{
    const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
    if (folder.FindNoCase(base) != 0)
    {
        OperatingSystem::CreateDirectoryW(folder);
        return;
    }
    if (VFolder::DoesFolderExist(base) != 1)
        User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    if (PinBelowLowIntegrityBase(folder, true).StoppedAtLink())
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
