// Clean-up of per-printer registry keys: under the driver's base path, and in the shared low-integrity key.

#include "environment/product/internal/Cleanup.h"
#include "environment/product/internal/ProductPaths.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/registry/internal/KeysWithoutLinks.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszDefaultUserKey[] = L".default";
constexpr wchar_t kszTerminalServerInstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Terminal Server\\Install";
// Keys of the family's server-side rendering, which are not named after a printer.
constexpr wchar_t kszServerRenderingPrefix[] = L"//CSR|";
constexpr int knServerRenderingPrefixLength = 6;
constexpr wchar_t kszMergedDevmodesKey[] = L"MergedDms";

struct CleanupRoot
{
    HKEY parent;         // null: the parent itself is the root
    const wchar_t* path; // opened with KEY_ALL_ACCESS
    bool asTheSpooler;
};

// Not constexpr: the predefined keys are casts from integers.
const CleanupRoot kaoCleanupRoots[] = {
    {HKEY_USERS, kszDefaultUserKey, true},
    {HKEY_CURRENT_USER, nullptr, false},
    {HKEY_LOCAL_MACHINE, nullptr, true},
    {HKEY_LOCAL_MACHINE, kszTerminalServerInstallKey, true},
};

// Any user may write below the shared key, and so plant a link there to any key of the machine: every key is opened
// level by level, and none is entered through a link.
win32::UniqueKey OpenKey(HKEY parent, const CVString& path, REGSAM access)
{
    LSTATUS status = ERROR_SUCCESS;
    return registry::OpenWithoutLinks(parent, path, access, false, status);
}

bool CanOpen(HKEY parent, const CVString& path)
{
    return static_cast<bool>(OpenKey(parent, path, KEY_READ));
}

// A key of the base path is a printer's when it has one of the keys that only printers have.
bool LooksLikePrinterKey(HKEY root, const CVString& base, const CVString& name)
{
    const CVString markers[] = {VorlaUtilities::GetPrinterPortsKey(), VorlaUtilities::GetLanFaxPreferencesKey(),
                                kszMergedDevmodesKey};
    return std::ranges::any_of(markers, [&](const CVString& marker) {
        return CanOpen(
            root, CVString::FormatString(L"%s\\%s\\%s", base.GetLpcwstr(), name.GetLpcwstr(), marker.GetLpcwstr()));
    });
}

bool IsKeptKey(const ProductData::InstalledPrinters& printers, const CVString& name)
{
    return product::FindInstalledPrinter(printers, name) ||
           name.Left(knServerRenderingPrefixLength).CompareNoCase(kszServerRenderingPrefix) == 0;
}

CVString SharedKeyName(HKEY& root)
{
    CVString name;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, name);
    return name;
}

// What any user may put into the shared key must not make it look like a printer's key to delete.
bool IsSharedKey(HKEY root, const CVString& base, const CVString& name)
{
    HKEY sharedRoot = nullptr;
    const CVString shared = SharedKeyName(sharedRoot);
    return root == sharedRoot && (base + name).CompareNoCase(shared) == 0;
}

} // namespace

namespace product
{

bool WithCleanupRoot(ProductData::CleanupTarget target, const std::function<bool(HKEY root)>& work)
{
    if (target < 0 || target >= static_cast<int>(std::size(kaoCleanupRoots)))
        return false;
    const CleanupRoot& root = kaoCleanupRoots[target];
    RevertToPrinterSelfWrapper identity;
    if (root.asTheSpooler)
        identity.RemoveImpersonationToken();
    if (!root.path)
        return work(root.parent);
    // A root is the system's, which users cannot change, and is opened as the system lays it out.
    win32::UniqueKey key;
    return ::RegOpenKeyExW(root.parent, root.path, 0, KEY_ALL_ACCESS, key.Put()) == ERROR_SUCCESS && work(key.Get());
}

std::vector<CVString> SubKeyNames(HKEY parent, const CVString& path)
{
    return parent ? registry::SubKeyNamesWithoutLinks(parent, path) : std::vector<CVString>();
}

} // namespace product

bool ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target)
{
    return CatchAndReport(L"ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey", false, [&] {
        return product::WithCleanupRoot(target, [](HKEY root) {
            InstalledPrinters printers;
            if (!EnumeratePerPrinterRegKeysForInstalledPrinters(printers))
                return false;
            const CVString base = User::GetUserBasePathFromRegistry(true);
            if (!CanOpen(root, base))
                return true;
            for (const CVString& name : product::SubKeyNames(root, base))
            {
                if (!IsKeptKey(printers, name) && !IsSharedKey(root, base, name) &&
                    LooksLikePrinterKey(root, base, name))
                    registry::DeleteTreeWithoutLinks(root, base + name);
            }
            return true;
        });
    });
}

bool ProductData::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(InstalledPrinters& printers)
{
    return CatchAndReport(L"ProductData::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey", false, [&] {
        HKEY root = nullptr;
        const CVString shared = SharedKeyName(root);
        const win32::UniqueKey sharedKey = OpenKey(root, shared, KEY_READ);
        if (!sharedKey)
            return true;
        for (const CVString& owner : product::SubKeyNames(sharedKey.Get(), {}))
        {
            bool kept = false;
            // An owner that is a link has no printers: it is deleted as a link.
            const win32::UniqueKey ownerKey = OpenKey(sharedKey.Get(), owner, KEY_ENUMERATE_SUB_KEYS);
            for (const CVString& name : product::SubKeyNames(ownerKey.Get(), {}))
            {
                const auto* printer = product::FindInstalledPrinter(printers, name);
                if (printer && !printer->second)
                    kept = true;
                else
                    registry::DeleteTreeWithoutLinks(ownerKey.Get(), name);
            }
            // Goes only when it has no sub-keys left.
            if (!kept)
                registry::DeleteKeyWithoutLinks(sharedKey.Get(), owner);
        }
        return true;
    });
}

bool ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(CVString& keyName)
{
    if (keyName.IsEmpty() || !product::IsSinglePathComponent(keyName) || keyName.SpanIncluding(L". ") == keyName)
        return false;
    bool opened = false;
    try
    {
        HKEY root = nullptr;
        const CVString shared = SharedKeyName(root);
        const win32::UniqueKey sharedKey = OpenKey(root, shared, KEY_READ);
        const CVString base = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
        for (const CVString& owner : sharedKey ? product::SubKeyNames(sharedKey.Get(), {}) : std::vector<CVString>())
        {
            // Low-integrity processes name the owners: one that would lead elsewhere is no owner's folder.
            if (product::IsSinglePathComponent(owner) && owner.SpanIncluding(L". ") != owner)
                OperatingSystem::DeleteDirectoryRecursively(base + owner + L'\\' + keyName, true);
            if (const win32::UniqueKey writable = OpenKey(sharedKey.Get(), owner, KEY_WRITE); writable)
            {
                opened = true;
                registry::DeleteTreeWithoutLinks(writable.Get(), keyName);
            }
        }
    }
    catch (const VorlaException&)
    {
    }
    return opened;
}
