#include "environment/print/CForms.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <algorithm>
#include <cwchar>
#include <limits>

namespace
{

using Form = CForms::_VRL_FORM_INFO;

constexpr WORD kwMostForms = std::numeric_limits<WORD>::max();

// The levels of FORM_INFO_1W and FORM_INFO_2W, which adds the keyword.
constexpr DWORD kdwPlainForms = 1;
constexpr DWORD kdwFormsWithKeywords = 2;

// Windows before Vista gives no keywords.
DWORD EnumerationLevel()
{
    return OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0) ? kdwFormsWithKeywords : kdwPlainForms;
}

// The field starts zero-filled, and its last unit stays so.
template <size_t Units>
void CopyText(wchar_t (&field)[Units], const wchar_t* text)
{
    if (text)
        std::wcsncpy(field, text, Units - 1);
}

template <size_t Units>
void CopyText(wchar_t (&field)[Units], const char* text)
{
    if (text)
        CopyText(field, CVString(text).GetLpcwstr());
}

// FORM_INFO_2W begins as FORM_INFO_1W does.
Form RecordOf(const BYTE* entry, DWORD level, WORD index)
{
    const auto& form = *reinterpret_cast<const FORM_INFO_1W*>(entry);
    Form record{.wIndex = index, .dwFlags = form.Flags, .Size = form.Size, .ImageableArea = form.ImageableArea};
    CopyText(record.szName, form.pName);
    if (level == kdwFormsWithKeywords)
        CopyText(record.szKeyword, reinterpret_cast<const FORM_INFO_2W*>(entry)->pKeyword);
    return record;
}

size_t RecordSize(DWORD level)
{
    return level == kdwFormsWithKeywords ? sizeof(FORM_INFO_2W) : sizeof(FORM_INFO_1W);
}

bool ByName(const Form& left, const Form& right)
{
    return std::wcscmp(left.szName, right.szName) < 0;
}

} // namespace

CForms::CForms() = default;

CForms::CForms(HANDLE printer, bool enumerate) : m_oPrinter(printer)
{
    if (enumerate)
        EnumPrinterForms();
}

CForms::CForms(const wchar_t* name, bool enumerate) : m_oPrinter(name, false)
{
    if (enumerate)
        EnumPrinterForms();
}

CForms::~CForms() = default;

DWORD CForms::EnumPrinterForms(HANDLE printer)
{
    CleanUp();
    if (!Printer::IsValidHandle(printer))
        return 0;

    const DWORD level = EnumerationLevel();
    DWORD returned = 0;
    const auto listing = win32::FetchGrowing(
        [&](BYTE* data, DWORD size, DWORD* needed) {
            returned = 0;
            return ::EnumFormsW(printer, level, data, size, needed, &returned);
        },
        win32::knSizeQueryAndOneRead);
    // The count is only 16 bits wide; what lies beyond it is dropped rather than overrun.
    const WORD count = static_cast<WORD>(std::min<DWORD>(returned, kwMostForms));
    if (!listing || count == 0 || listing->Bytes().size() < count * RecordSize(level))
        return 0;

    m_oRecords.reserve(count);
    for (DWORD position = 0; position < count; ++position)
    {
        const BYTE* entry = listing->Bytes().data() + position * RecordSize(level);
        m_oRecords.push_back(RecordOf(entry, level, static_cast<WORD>(position + 1)));
    }
    m_wNumForms = count;
    m_bSortedByIndex = true;
    return m_wNumForms;
}

DWORD CForms::EnumPrinterForms()
{
    return EnumPrinterForms(HeldHandle());
}

void CForms::CleanUp()
{
    m_oRecords.clear();
    m_wNumForms = 0;
    m_bSortedByName = false;
    m_bSortedByIndex = false;
}

DWORD CForms::GetNumForms() const
{
    return m_wNumForms;
}

DWORD CForms::GetPrinterFormsDBSize() const
{
    return static_cast<DWORD>(m_oRecords.size() * sizeof(Form));
}

CForms::_VRL_FORM_INFO* CForms::GetFormW(const wchar_t* name)
{
    if (m_oRecords.empty() || !name)
        return nullptr;
    if (!m_bSortedByName)
    {
        std::ranges::sort(m_oRecords, ByName);
        m_bSortedByName = true;
        m_bSortedByIndex = false;
    }
    Form key{};
    CopyText(key.szName, name);
    const auto found = std::ranges::lower_bound(m_oRecords, key, ByName);
    // A name too long for a record matches none.
    const bool exact = found != m_oRecords.end() && std::wcscmp(found->szName, name) == 0;
    return exact ? &*found : nullptr;
}

CForms::_VRL_FORM_INFO* CForms::GetFormW(WORD index)
{
    if (m_oRecords.empty())
        return nullptr;
    if (!m_bSortedByIndex)
    {
        std::ranges::sort(m_oRecords, {}, &Form::wIndex);
        m_bSortedByIndex = true;
        m_bSortedByName = false;
    }
    const auto found = std::ranges::lower_bound(m_oRecords, index, {}, &Form::wIndex);
    return found != m_oRecords.end() && found->wIndex == index ? &*found : nullptr;
}

bool CForms::DoesFormExist(HANDLE printer, const wchar_t* name)
{
    if (m_oRecords.empty() && Printer::IsValidHandle(printer))
        EnumPrinterForms(printer);
    return GetFormW(name) != nullptr;
}

bool CForms::DoesFormExist(const wchar_t* name)
{
    return DoesFormExist(HeldHandle(), name);
}

bool CForms::AddFormW(HANDLE printer, FORM_INFO_1W* form)
{
    return Succeeded(::AddFormW(printer, kdwPlainForms, reinterpret_cast<BYTE*>(form)));
}

bool CForms::AddFormW(FORM_INFO_1W* form)
{
    return AddFormW(HeldHandle(), form);
}

bool CForms::SetFormW(HANDLE printer, const wchar_t* name, FORM_INFO_1W* form)
{
    return Succeeded(::SetFormW(printer, const_cast<wchar_t*>(name), kdwPlainForms, reinterpret_cast<BYTE*>(form)));
}

bool CForms::SetFormW(HANDLE printer, FORM_INFO_1W* form)
{
    return SetFormW(printer, form ? form->pName : nullptr, form);
}

bool CForms::SetFormW(FORM_INFO_1W* form)
{
    return SetFormW(HeldHandle(), form);
}

DWORD CForms::GetFormsError() const
{
    return m_dwLastError;
}

HANDLE CForms::HeldHandle()
{
    return m_oPrinter.GetPrinterHandle();
}

bool CForms::Succeeded(BOOL result)
{
    if (result == TRUE)
        return true;
    m_dwLastError = ::GetLastError();
    ::SetLastError(m_dwLastError);
    return false;
}
