// Clean-up of per-printer folders: the PtPc caches and the shared low-integrity folders.

#include "environment/product/internal/Cleanup.h"
#include "environment/security/internal/HeldLowIntegrityBase.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"
#include "utilities/utilitiesdll/win32/Folder.h"

#include <algorithm>

namespace
{

// Held by every process of the family while it uses a PtPc cache folder.
constexpr wchar_t kszPtPcCacheMutex[] = L"Vorla_PrintDriver_V5.0_PtPcCache";
constexpr wchar_t kszTempPathValue[] = L"TPath";
constexpr wchar_t kszPrivateConfigurationFolder[] = L"PrivateConfiguration";
constexpr wchar_t kchOwnerSeparator = L'`';

// The reasons after which the last low-rights printer takes the whole base folder with it.
constexpr int kaDeletingReasons[] = {PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_DELETE,
                                     product::knPrinterEventDeleteConnectionNoUi};

// Older drivers named a printer's cache folder after a hash of its key name with forward slashes.
CVString PtPcCacheFolderName(CVString keyName)
{
    keyName.Replace(L'\\', L'/');
    return CVString::FormatString(L"%x", static_cast<unsigned int>(Hash32::GetHash32(keyName)));
}

CVString PtPcCacheRoot(HKEY root)
{
    RegistryKey base;
    if (!RegistryKey::OpenRegistryKey(base, RegistryKey(root, false), User::GetUserBasePathFromRegistry(true),
                                      KEY_READ))
        return {};
    CVString folder;
    try
    {
        folder = base.GetStringValue(kszTempPathValue, {});
    }
    catch (const ExceptionRegistryRequest&)
    {
    }
    if (folder.IsEmpty())
        folder = OperatingSystem::GetTempPathW();
    long status = 0;
    return User::GetCurrentUsersFolderPathForPtPcCache(nullptr, {}, false, status, folder);
}

bool StartsWithNoCase(const CVString& text, const CVString& start)
{
    return text.Left(start.GetLength()).CompareNoCase(start) == 0;
}

// A low-rights printer's folder stays while the printer's machine key is there.
bool HasMachineKey(const CVString& folderName)
{
    const int separator = folderName.ReverseFind(kchOwnerSeparator);
    const CVString tail = separator < 0 ? folderName : folderName.Mid(separator);
    RevertToPrinterSelfWrapper identity;
    identity.RemoveImpersonationTokenOnlyIfInSpooler();
    RegistryKey key;
    return RegistryKey::OpenRegistryKey(key, RegistryKey(HKEY_LOCAL_MACHINE, false),
                                        User::GetUserBasePathFromRegistry(true) + L'\\' + tail, KEY_READ);
}

bool IsKeptPrinterFolder(const win32::FolderEntry& child, const CVString& owner, const CVString& currentBase,
                         const ProductData::InstalledPrinters& printers)
{
    if (!StartsWithNoCase(owner, currentBase))
        return false;
    if (child.name.CompareNoCase(kszPrivateConfigurationFolder) == 0)
        return true;
    const auto* printer = product::FindInstalledPrinter(printers, child.name);
    return printer && printer->second && HasMachineKey(child.name);
}

// Deletes the printer folders of one owner that are not kept, then the owner's folder when it is left empty.
void CleanOwnerFolder(const win32::FolderEntry& owner, const CVString& currentBase,
                      const ProductData::InstalledPrinters& printers)
{
    // A link may lead anywhere: it is removed, never entered.
    if (owner.IsLink())
    {
        ::RemoveDirectoryW(owner.path);
        return;
    }
    bool kept = false;
    for (const win32::FolderEntry& child : win32::FolderListing(owner.path))
    {
        if (!child.IsFolder())
            continue;
        if (IsKeptPrinterFolder(child, owner.path, currentBase, printers))
            kept = true;
        else
            OperatingSystem::DeleteDirectoryRecursively(child.path, true);
    }
    if (!kept)
        ::RemoveDirectoryW(owner.path);
}

bool HasChildFolders(const CVString& folder)
{
    const win32::FolderListing entries(folder);
    return std::ranges::any_of(entries, &win32::FolderEntry::IsFolder);
}

} // namespace

bool ProductData::DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder(CleanupTarget target)
{
    if (target == CT_TERMINAL_SERVER_INSTALL)
        return false;
    return CatchAndReport(L"ProductData::DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder", false, [&] {
        return product::WithCleanupRoot(target, [](HKEY root) {
            InstalledPrinters printers;
            if (!EnumeratePerPrinterRegKeysForInstalledPrinters(printers))
                return false;
            std::vector<CVString> kept;
            for (const auto& printer : printers)
                kept.push_back(PtPcCacheFolderName(printer.first));
            const CVString cache = PtPcCacheRoot(root);
            if (cache.IsEmpty() || win32::IsLink(cache))
                return true;

            VMutex mutex(kszPtPcCacheMutex);
            if (!TakeSharedMutex(mutex, kulLongSharedMutexWaitMilliseconds))
                return true;
            for (const win32::FolderEntry& entry : win32::FolderListing(cache, L"*.*"))
            {
                const bool isKept = std::ranges::any_of(
                    kept, [&](const CVString& name) { return name.CompareNoCase(entry.name) == 0; });
                if (entry.IsFolder() && entry.name[0] != L'.' && !isKept)
                    OperatingSystem::DeleteDirectoryRecursively(entry.path, true);
            }
            return true;
        });
    });
}

bool ProductData::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(CVString& printer, int reason,
                                                                            InstalledPrinters& printers)
{
    return CatchAndReport(L"ProductData::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey", false, [&] {
        const CVString currentBase = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(true);
        const CVString olderBase = User::GetBaseLowIntegrityFolderPathCreatedAtInstallOld(true);
        for (const CVString& base : {currentBase, olderBase})
        {
            if (win32::IsLink(base))
                continue;
            for (const win32::FolderEntry& owner : win32::FolderListing(base))
            {
                if (owner.IsFolder())
                    CleanOwnerFolder(owner, currentBase, printers);
            }
        }

        if (std::ranges::count(kaDeletingReasons, reason) == 0)
            return true;
        const auto remaining = std::ranges::count_if(printers, [&](const auto& each) {
            return each.second && (printer.IsEmpty() || each.first.CompareNoCase(printer) != 0);
        });
        if (remaining == 0)
        {
            // The process's own storage objects would keep it otherwise.
            HeldLowIntegrityBase::LetGo();
            OperatingSystem::DeleteDirectoryRecursively(User::GetBaseLowIntegrityFolderPathCreatedAtInstall(false),
                                                        true);
        }
        if (!HasChildFolders(olderBase))
            ::RemoveDirectoryW(olderBase);
        return true;
    });
}
