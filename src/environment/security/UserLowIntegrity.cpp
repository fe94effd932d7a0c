// User: making the areas that low-integrity processes may write to.

#include "environment/security/internal/HeldLowIntegrityBase.h"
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

// Only administrators may change the common application-data folder. Any user may make its folders of the driver,
// on a machine where the driver has not made them yet, so each is held and checked from there down.
CVString CommonDataFolder()
{
    // The root does not matter here, and choosing one would ask what kind of process this is.
    return User(HKEY_LOCAL_MACHINE, {}).GetPersonalFolderPath(CSIDL_COMMON_APPDATA);
}

constexpr const wchar_t* kaszBaseParents[] = {L"Vorla", L"PrinterDriver", L"V5.0"};
constexpr wchar_t kszBaseName[] = L"Low2";

CVString BaseFolder(const wchar_t* name, bool trailingSlash)
{
    CVString path = CommonDataFolder();
    for (const wchar_t* parent : kaszBaseParents)
        path += CVString(L"\\") + parent;
    return path + L'\\' + name + (trailingSlash ? L"\\" : L"");
}

// What giving the base folder its rights and label takes.
constexpr DWORD kdwGrantAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER;

// Holds every folder from the common application-data folder down to the base folder; when create is set each is
// made when missing, and the base folder is held so that it can be given its rights. A link at any level is neither
// entered nor handed on. Without create, the folders that the process already holds serve when still in place.
win32::PinnedFolders PinBaseFolder(bool create)
{
    const CVString common = CommonDataFolder();
    if (!create)
    {
        if (std::optional<win32::PinnedFolders> held = HeldLowIntegrityBase::Find(common))
            return std::move(*held);
    }
    win32::PinnedFolders pinned(common, common, false);
    for (const wchar_t* parent : kaszBaseParents)
        pinned.Descend(parent, create);
    pinned.Descend(kszBaseName, create, create ? kdwGrantAccess : 0);
    // A walk that may change the base folder's rights is not kept for others.
    if (!create)
        HeldLowIntegrityBase::Offer(common, pinned);
    if (!pinned)
        ::SetLastError(pinned.StopError());
    return pinned;
}

// Every user may then make, rename and delete entries in it, at any integrity level.
bool GrantBaseFolder(const win32::PinnedFolders& base)
{
    ResourceAccessControl folder(SE_FILE_OBJECT, base.Handle());
    return OpenToAllUsers(folder, kdwFolderRights);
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

bool IsLinkOnLowIntegrityPath(const CVString& path)
{
    const CVString common = CommonDataFolder();
    if (path.FindNoCase(User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true)) != 0)
        return false;
    for (int end = common.GetLength() + 1; end < path.GetLength(); ++end)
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
    win32::PinnedFolders pinned = PinBaseFolder(false);
    pinned.DescendPath(folder, create);
    return pinned;
}

bool EnsureLowIntegrityBase()
{
    const win32::PinnedFolders base = PinBaseFolder(false);
    if (base)
        return true;
    if (!base.StoppedAtMissingFolder())
    {
        ::SetLastError(base.StopError());
        return false;
    }
    return User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
}

void CreateUserFolder(const CVString& folder, const RaiseSite& site)
{
    const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
    if (folder.FindNoCase(base) != 0)
    {
        OperatingSystem::CreateDirectoryW(folder);
        return;
    }
    // One walk makes the base folder when it is missing and goes on down, each folder held as soon as it exists.
    win32::PinnedFolders pinned = PinBaseFolder(false);
    if (pinned.StoppedAtMissingFolder())
    {
        pinned = PinBaseFolder(true);
        if (pinned)
            GrantBaseFolder(pinned);
    }
    pinned.DescendPath(folder, true);
    if (pinned.StoppedAtLink())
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
    const win32::PinnedFolders base = PinBaseFolder(true);
    return base && GrantBaseFolder(base);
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
