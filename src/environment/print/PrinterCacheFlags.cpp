#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

namespace
{

constexpr wchar_t kszMergedDevmodesFile[] = L"MergedDms";
constexpr wchar_t kszFirstLevelDirty[] = L"1stLevelDmMemCacheDirty";
constexpr wchar_t kszSecondLevelDirty[] = L"2ndLevelDmCacheDirty";
constexpr wchar_t kszPrintTicketProviderFile[] = L"PtPcCache";
constexpr wchar_t kszPrintTicketProviderDirty[] = L"PtPcCachesDirty";

// The printer's own storage file of that name, in the default section.
LowRightsStorage StorageFile(HANDLE printer, const wchar_t* fileName)
{
    return LowRightsStorage(printer, nullptr, nullptr, fileName, nullptr, nullptr, nullptr);
}

} // namespace

bool Printer::Invalidate1stLevelDevmodeCache()
{
    return StorageFile(m_hPrinter, kszMergedDevmodesFile).SetBooleanValue(nullptr, kszFirstLevelDirty, true);
}

bool Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches()
{
    LowRightsStorage mergedDevmodes = StorageFile(m_hPrinter, kszMergedDevmodesFile);
    // Both are set, even when the first fails.
    const bool firstLevel = mergedDevmodes.SetBooleanValue(nullptr, kszFirstLevelDirty, true);
    const bool secondLevel = mergedDevmodes.SetBooleanValue(nullptr, kszSecondLevelDirty, true);
    if (!firstLevel || !secondLevel)
        return false;
    return StorageFile(m_hPrinter, kszPrintTicketProviderFile)
        .SetBooleanValue(nullptr, kszPrintTicketProviderDirty, true);
}
