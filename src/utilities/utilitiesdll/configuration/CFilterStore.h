#pragma once

#include "utilities/utilitiesdll/configuration/CTargetFilter.h"

#include <map>
#include <vector>
#include <windows.h>

// The pipeline filters of one printer, kept in its printer data as the REG_MULTI_SZ value "FilterStore" of
// "PrinterDriverData". Each string is one filter: its name, its class as 8-4-4-16 upper-case hexadecimal digits
// without braces, and its stage and priority as "IMPOSITION.5", joined by commas. An empty store is one 0 unit.
//
// The stages, in the order of their bases: PREPROCESSING 0, ORIGINALCONTENTPROCESSING 10000, CONTENTADDITION 20000,
// IMPOSITION 30000, OPTIMIZATION 40000, POSTPROCESSING 50000. Nothing here throws.
class Q4UTIL_API CFilterStore
{
public:
    static constexpr wchar_t kszValueName[] = L"FilterStore";
    // GetTargetFilter looks a class up among this many filters of the lowest packed values.
    static constexpr unsigned short kusPositions = 10;

    CFilterStore();
    explicit CFilterStore(HANDLE printer);

    void SetPrinterHandle(HANDLE printer) { m_hPrinter = printer; }

    // Adds the stored filters that are well formed and not listed yet; true when it added any. The list is not
    // emptied first. False without a printer.
    bool GetFilterStore();
    bool GetFilterStore(HANDLE printer);
    // Stores the filters that are not transient and have a class and a stage, in list order; true when the printer
    // data was written.
    bool SaveFilterStore();
    // Empties the list and stores an empty store.
    bool DeleteFilterStore();

    // Adds a copy of the record; false for one that is listed already (same name, class and packed value), and for
    // one that would be stored but could not be read back: a name with a comma or a 0 unit, or an unknown stage.
    bool AddTargetFilter(CTargetFilter& filter);
    bool AddTargetFilter(unsigned short classificationBase, unsigned short priority, const GUID& clsid, CVString& name,
                         bool transient);
    // The filter of that class among the first of the list in packed-value order, reading the store first when
    // nothing was added yet. Otherwise false, with the output's value, class and name reset.
    bool GetTargetFilter(const GUID& clsid, CTargetFilter& filter);

    void Clear();
    bool Empty() const { return m_vFilters.empty(); }
    int Size() const { return static_cast<int>(m_vFilters.size()); }
    unsigned long GetNumFilters() const { return static_cast<unsigned long>(m_vFilters.size()); }

private:
    void Initialize();
    void SortAndPlace();
    bool GetClassificationAndPriority(CVString text, unsigned long* packedValue) const;
    CVString PriorityToString(unsigned long packedValue) const;
    bool StringToCLSID(CVString& text, GUID& clsid) const;
    CVString CLSIDToString(const GUID& clsid) const;
    // Whether SaveFilterStore would write the record.
    static bool IsStored(const CTargetFilter& filter);
    bool WriteStore(const std::vector<wchar_t>& units) const;

    HANDLE m_hPrinter;
    bool m_bSorted = false;
    bool m_bFilled = false;
    std::vector<CTargetFilter> m_vFilters;
    std::map<unsigned short, GUID> m_mPositions;
    std::map<CVString, unsigned long> m_mClassifications;
};
