#include "utilities/utilitiesdll/configuration/CFilterStore.h"

#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

constexpr wchar_t kFieldSeparator = L',';
constexpr size_t knFields = 3;

bool HasPrinter(HANDLE printer)
{
    return printer && printer != INVALID_HANDLE_VALUE;
}

bool IsZero(const GUID& clsid)
{
    return clsid == GUID();
}

bool IsSame(const CTargetFilter& left, const CTargetFilter& right)
{
    return left.m_csName == right.m_csName && std::memcmp(&left.m_oClsid, &right.m_oClsid, sizeof(GUID)) == 0 &&
           left.m_ulPackedValue == right.m_ulPackedValue;
}

bool HoldsZeroUnit(const CVString& text)
{
    return std::wstring_view(text.GetLpcwstr(), text.GetLength()).find(L'\0') != std::wstring_view::npos;
}

} // namespace

CFilterStore::CFilterStore() : CFilterStore(INVALID_HANDLE_VALUE) {}

CFilterStore::CFilterStore(HANDLE printer) : m_hPrinter(printer)
{
    Initialize();
}

void CFilterStore::Initialize()
{
    static constexpr struct
    {
        const wchar_t* name;
        unsigned long base;
    } kaClassifications[] = {
        {L"PREPROCESSING", 0},       {L"ORIGINALCONTENTPROCESSING", 10000},
        {L"CONTENTADDITION", 20000}, {L"IMPOSITION", 30000},
        {L"OPTIMIZATION", 40000},    {L"POSTPROCESSING", 50000},
    };
    for (const auto& each : kaClassifications)
        m_mClassifications[each.name] = each.base;
    for (unsigned short position = 1; position <= kusPositions; ++position)
        m_mPositions[position] = GUID();
}

bool CFilterStore::GetFilterStore(HANDLE printer)
{
    SetPrinterHandle(printer);
    return GetFilterStore();
}

bool CFilterStore::GetFilterStore()
{
    if (!HasPrinter(m_hPrinter))
        return false;
    bool added = false;
    for (const CVString& text : PrintDriver::GetDeviceFeatureValueStrings(m_hPrinter, kszValueName))
    {
        std::vector<CVString> fields = text.Tokenize(kFieldSeparator);
        if (fields.size() != knFields)
            continue;
        CTargetFilter filter;
        if (!StringToCLSID(fields[1], filter.m_oClsid))
            continue;
        filter.m_bTransient = false;
        filter.m_csName = fields[0];
        if (GetClassificationAndPriority(fields[2], &filter.m_ulPackedValue) && AddTargetFilter(filter))
            added = true;
    }
    return added;
}

bool CFilterStore::IsStored(const CTargetFilter& filter)
{
    return !filter.m_bTransient && !IsZero(filter.m_oClsid) &&
           filter.m_ulPackedValue != CTargetFilter::kulNoPackedValue;
}

bool CFilterStore::SaveFilterStore()
{
    if (!HasPrinter(m_hPrinter))
        return false;
    std::vector<wchar_t> units;
    for (const CTargetFilter& filter : m_vFilters)
    {
        if (!IsStored(filter))
            continue;
        const CVString text = CVString::FormatString(L"%s,%s,%s", filter.m_csName.GetLpcwstr(),
                                                     CLSIDToString(filter.m_oClsid).GetLpcwstr(),
                                                     PriorityToString(filter.m_ulPackedValue).GetLpcwstr());
        units.insert(units.end(), text.GetLpcwstr(), text.GetLpcwstr() + text.GetLength());
        units.push_back(L'\0');
    }
    units.push_back(L'\0');
    return WriteStore(units);
}

bool CFilterStore::DeleteFilterStore()
{
    if (!HasPrinter(m_hPrinter))
        return false;
    Clear();
    return WriteStore({L'\0'});
}

bool CFilterStore::WriteStore(const std::vector<wchar_t>& units) const
{
    return Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, Printer::kszDriverDataKey, kszValueName, REG_MULTI_SZ,
                                                     reinterpret_cast<const BYTE*>(units.data()),
                                                     static_cast<DWORD>(units.size() * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool CFilterStore::AddTargetFilter(CTargetFilter& filter)
{
    // A record that would be stored must read back as itself.
    if (IsStored(filter) && (filter.m_csName.Find(kFieldSeparator) >= 0 || HoldsZeroUnit(filter.m_csName) ||
                             PriorityToString(filter.m_ulPackedValue).IsEmpty()))
        return false;
    if (std::ranges::any_of(m_vFilters, [&](const CTargetFilter& listed) { return IsSame(listed, filter); }))
        return false;
    m_vFilters.push_back(filter);
    m_bFilled = true;
    m_bSorted = false;
    return true;
}

bool CFilterStore::AddTargetFilter(unsigned short classificationBase, unsigned short priority, const GUID& clsid,
                                   CVString& name, bool transient)
{
    CTargetFilter filter(static_cast<unsigned long>(classificationBase) << CTargetFilter::knClassificationShift |
                             priority,
                         clsid, name, transient);
    return AddTargetFilter(filter);
}

void CFilterStore::SortAndPlace()
{
    std::ranges::stable_sort(m_vFilters,
                             [](const CTargetFilter& left, const CTargetFilter& right) { return left < right; });
    m_bSorted = true;
    for (auto& [position, clsid] : m_mPositions)
        clsid = position <= m_vFilters.size() ? m_vFilters[position - 1].m_oClsid : GUID();
}

bool CFilterStore::GetTargetFilter(const GUID& clsid, CTargetFilter& filter)
{
    filter.m_ulPackedValue = CTargetFilter::kulNoPackedValue;
    filter.m_oClsid = GUID();
    filter.m_csName.Empty();
    if (!m_bFilled)
        GetFilterStore();
    if (!m_vFilters.empty() && !IsZero(clsid))
    {
        if (!m_bSorted)
            SortAndPlace();
        const auto placed =
            std::ranges::find_if(m_mPositions, [&](const auto& entry) { return entry.second == clsid; });
        if (placed != m_mPositions.end() && placed->first <= m_vFilters.size())
            filter = m_vFilters[placed->first - 1];
    }
    return filter.m_ulPackedValue != CTargetFilter::kulNoPackedValue && !IsZero(filter.m_oClsid);
}

void CFilterStore::Clear()
{
    m_vFilters.clear();
    m_bFilled = false;
    m_bSorted = false;
}
