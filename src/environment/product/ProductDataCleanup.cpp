// Which printers and driver packages are still installed, the product-data folders of the others, and the entry
// points of the clean-up.

#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "environment/product/internal/Cleanup.h"
#include "environment/product/internal/ProductNames.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Scope.h"

#include <algorithm>
#include <atomic>
#include <span>

namespace
{

// A driver of the family lists the core module among its dependent files.
constexpr wchar_t kszCoreModule[] = L"q4coreQN.dll";
constexpr int knMarkerLength = 6;
constexpr DWORD kdwDriverInfoLevel = 3;
// The data file "v<product id><two more>.<extension>" names the folder "q4<product id><two more>".
constexpr int knDataFileUnitsAroundProductId = 8;
constexpr int knDataFileSuffixLength = 2;
constexpr int knDataFileShortestDotPosition = 5;
constexpr wchar_t kchDataFilePrefix = L'v';
constexpr wchar_t kszProductFolderPattern[] = L"q4*";
// From Windows Vista on, local printers and connections are listed apart.
constexpr DWORD kdwVistaMajorVersion = 6;
constexpr DWORD kdwVistaMinorVersion = 0;

constexpr int kaMachineReasons[] = {PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_DELETE,
                                    ProductData::kReasonReplaceFileValues};
constexpr int kaUserReasons[] = {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_DELETE_CONNECTION,
                                 product::knPrinterEventAddConnectionNoUi, product::knPrinterEventDeleteConnectionNoUi};

// Set while a side of GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles runs: a deletion can cause a nested call.
std::atomic_flag s_bMachineSideRunning;
std::atomic_flag s_bUserSideRunning;

bool ListsTheCoreModule(const wchar_t* dependentFiles, const CVString& marker)
{
    for (const wchar_t* file = dependentFiles; file && *file; file += wcslen(file) + 1)
    {
        if (CVString(file).FindNoCase(marker) >= 0)
            return true;
    }
    return false;
}

CVString ProductFolderOfDataFile(const wchar_t* dataFile)
{
    CVString file = VorlaUtilities::getFileNameFromFullPath(dataFile);
    file.MakeLower();
    if (file.IsEmpty() || file[0] != kchDataFilePrefix || file.GetLength() < knDataFileUnitsAroundProductId)
        return {};
    CVString folder = product::kszProductKeyPrefix + file.Mid(1, file.GetLength() - knDataFileUnitsAroundProductId);
    if (const int dot = file.Find(L'.'); dot > knDataFileShortestDotPosition)
        folder += file.Mid(dot - knDataFileSuffixLength, knDataFileSuffixLength);
    return folder;
}

bool RunsFor(std::span<const int> reasons, int reason)
{
    return std::ranges::count(reasons, reason) != 0;
}

} // namespace

namespace product
{

const std::pair<CVString, bool>* FindInstalledPrinter(const ProductData::InstalledPrinters& printers,
                                                      const CVString& keyName)
{
    const auto found = std::ranges::find_if(
        printers, [&](const std::pair<CVString, bool>& each) { return each.first.CompareNoCase(keyName) == 0; });
    return found == printers.end() ? nullptr : &*found;
}

} // namespace product

bool ProductData::EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CVString>& folders)
{
    folders.clear();
    ByteBuffer buffer;
    DWORD count = 0;
    if (!PrintDriver::EnumeratePrinterDrivers(kdwDriverInfoLevel, buffer, &count, nullptr))
        return false;
    CVString marker = CVString(kszCoreModule).Left(knMarkerLength);
    marker.MakeLower();
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (const DRIVER_INFO_3W& driver : std::span(drivers, count))
    {
        if (!driver.pDataFile || !ListsTheCoreModule(driver.pDependentFiles, marker))
            continue;
        if (CVString folder = ProductFolderOfDataFile(driver.pDataFile); !folder.IsEmpty())
            folders.push_back(folder);
    }
    return true;
}

bool ProductData::DeleteOrphanedProductDataFolders()
{
    return CatchAndReport(L"ProductData::DeleteOrphanedProductDataFolders", false, [] {
        std::vector<CVString> used;
        if (!EnumerateProductDataFoldersUsedByInstalledDrivers(used))
            return false;
        const CVString folder = CVString::FormatString(
            L"%s\\%s\\", PrintDriver::GetVorlaDriverDataFilePath({}).GetLpcwstr(), product::kszProductDataFolder);
        const win32::FolderListing entries(folder, kszProductFolderPattern);
        if (!entries)
            return false;
        for (const win32::FolderEntry& entry : entries)
        {
            const bool isUsed =
                std::ranges::any_of(used, [&](const CVString& name) { return name.CompareNoCase(entry.name) == 0; });
            if (entry.IsFolder() && !isUsed)
                OperatingSystem::DeleteDirectoryUsingShell(folder + entry.name);
        }
        ::RemoveDirectoryW(folder);
        return true;
    });
}

bool ProductData::EnumeratePerPrinterRegKeysForInstalledPrinters(InstalledPrinters& printers)
{
    printers.clear();
    const bool vistaOrLater =
        OperatingSystem::IsOsVersionGreaterThanOrEqual(kdwVistaMajorVersion, kdwVistaMinorVersion);
    ByteBuffer buffer;
    DWORD count = 0;
    const DWORD flags = vistaOrLater ? PRINTER_ENUM_LOCAL : PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if (!Printer::EnumeratePrinters(flags, kdwInfoLevel<PRINTER_INFO_4W>, buffer, &count))
        return false;
    for (const PRINTER_INFO_4W& each : std::span(reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data()), count))
    {
        CVString name = each.pPrinterName;
        AddEnumeratedPrinter(printers, name);
    }
    if (!vistaOrLater)
        return true;

    if (!Printer::EnumeratePrinters(PRINTER_ENUM_CONNECTIONS, kdwInfoLevel<PRINTER_INFO_2W>, buffer, &count))
    {
        printers.clear();
        return false;
    }
    for (const PRINTER_INFO_2W& each : std::span(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data()), count))
    {
        CVString name = each.pPrinterName;
        AddEnumeratedPrinter(printers, name);
        CVString shared = CVString::FormatString(L"%s\\%s", each.pServerName ? each.pServerName : L"",
                                                 each.pShareName ? each.pShareName : L"");
        AddEnumeratedPrinter(printers, shared);
    }
    return true;
}

void ProductData::AddEnumeratedPrinter(InstalledPrinters& printers, CVString& printerName)
{
    CVString keyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(printerName, nullptr);
    if (!product::FindInstalledPrinter(printers, keyName))
        printers.emplace_back(std::move(keyName), LowRightsStorage::IsLowRightsDriver(printerName));
}

bool ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix()
{
    bool cleaned = DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CT_CURRENT_USER);
    try
    {
        InstalledPrinters printers;
        if (!EnumeratePerPrinterRegKeysForInstalledPrinters(printers))
            return cleaned;
        CVString none;
        cleaned =
            DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(none, PRINTER_EVENT_CACHE_DELETE, printers) &&
            cleaned;
        return DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(printers) && cleaned;
    }
    catch (...)
    {
        return false;
    }
}

bool ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(CVString& printer, int reason)
{
    if (printer.IsEmpty() || s_bMachineSideRunning.test_and_set())
        return true;
    const auto cleanShared = [&] {
        InstalledPrinters printers;
        if (!EnumeratePerPrinterRegKeysForInstalledPrinters(printers))
            return;
        DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(printer, reason, printers);
        DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(printers);
    };
    {
        const win32::ScopeExit clear([] { s_bMachineSideRunning.clear(); });
        try
        {
            if (RunsFor(kaMachineReasons, reason))
                cleanShared();
            for (const CleanupTarget target : {CT_DEFAULT_USER, CT_LOCAL_MACHINE, CT_TERMINAL_SERVER_INSTALL})
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(target);
            if (!RegistryKey::IsHkcuRegistryHiveHkuDotDefault())
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CT_CURRENT_USER);
        }
        catch (...)
        {
        }
    }
    if (s_bUserSideRunning.test_and_set())
        return true;
    const win32::ScopeExit clear([] { s_bUserSideRunning.clear(); });
    try
    {
        if (RunsFor(kaUserReasons, reason))
            cleanShared();
        DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CT_CURRENT_USER);
        if (User(L"PrinterDriver").IsThreadRunningAsAdmin())
        {
            DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CT_DEFAULT_USER);
            DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CT_LOCAL_MACHINE);
        }
    }
    catch (...)
    {
    }
    return true;
}
