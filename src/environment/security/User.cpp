// User: the choice of a root, and the names of the keys below it.

#include "environment/security/User.h"

#include "environment/security/ResourceAccessControl.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

CVString ComponentPath(const CVString& component, bool versioned)
{
    return L"Software\\Vorla\\" + component + (versioned ? L"\\V5.0\\" : L"\\");
}

CVString LowIntegrityKeyOf(const CVString& owner)
{
    HKEY root = nullptr;
    CVString base;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, base);
    return base + L'\\' + owner + L'\\';
}

} // namespace

User::User(const CVString& component) : User(VorlaUtilities::GetRegistryHiveByContext(), component) {}

User::User(HKEY root, const CVString& component) : m_hCurrentRoot(root), m_hChosenRoot(root), m_csComponent(component)
{
}

User::~User() = default;

void User::SetHKEY(HKEY root)
{
    m_hCurrentRoot = root;
    m_hChosenRoot = root;
}

void User::SetRegComponent(const CVString& component)
{
    m_csComponent = component;
}

void User::SetUseLowIntegrityAccessibleRegistryKey(bool use)
{
    m_bLowIntegrity = use;
    m_hCurrentRoot = use ? HKEY_LOCAL_MACHINE : m_hChosenRoot;
}

bool User::GetUseLowIntegrityAccessibleRegistryKey() const
{
    return m_bLowIntegrity;
}

CVString User::GetUserBasePathFromRegistry(bool versioned)
{
    return ComponentPath(L"PrinterDriver", versioned);
}

CVString User::GetCurrentUserBasePath(bool versioned) const
{
    return ComponentPath(m_csComponent, versioned);
}

CVString User::BuildRegistryPath(const CVString& subKey, bool versioned, bool spoolersArea) const
{
    if (spoolersArea)
        return GetSpoolersLowIntegrityRegKeyName() + subKey;
    if (m_bLowIntegrity && versioned)
        return GetCurrentUsersLowIntegrityRegKeyName() + subKey;
    return GetCurrentUserBasePath(versioned) + subKey;
}

void User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(HKEY& root, CVString& name)
{
    root = HKEY_LOCAL_MACHINE;
    name = GetUserBasePathFromRegistry(true) + L"Low";
}

CVString User::GetCurrentUsersLowIntegrityRegKeyName()
{
    return LowIntegrityKeyOf(ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner());
}

CVString User::GetSpoolersLowIntegrityRegKeyName()
{
    return LowIntegrityKeyOf(ResourceAccessControl::GetRegKeyNameForSystemAccounts());
}

const wchar_t* User::GetPtPcCacheRegKeyName()
{
    return L"PtPcCache";
}

const wchar_t* User::GetPtPcCacheEntriesRegSubKeyName()
{
    return L"Entries";
}

const wchar_t* User::GetDevmodeMergeCacheEntriesRegKeyName()
{
    return L"MergedDms";
}

const wchar_t* User::GetDevmode1stLevelCacheEntriesRegSubKeyName()
{
    return L"1stLevel";
}

const wchar_t* User::GetDevmodeMergeCacheEntriesRegSubKeyName()
{
    return L"2ndLevel";
}
