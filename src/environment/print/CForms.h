#pragma once

#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/Export.h"

#include <vector>
#include <windows.h>
#include <winspool.h>

// A snapshot of a printer's forms database, with lookups by name and by position.
//
// Forms added or changed later, also through this object, are seen only after EnumPrinterForms runs again. The two
// lookups sort one array, so a lookup of one kind moves the records that a lookup of the other kind returned. An
// object belongs to the thread that made it.
class Q4UTIL_API CForms
{
public:
    enum : size_t
    {
        kuTextUnits = 64
    };

    // One form. Texts are cut to 63 units and always terminated.
    struct _VRL_FORM_INFO
    {
        WORD wIndex;   // 1-based, in the spooler's order
        DWORD dwFlags; // FORM_USER, FORM_BUILTIN or FORM_PRINTER
        wchar_t szName[kuTextUnits];
        SIZEL Size; // thousandths of a millimetre
        RECTL ImageableArea;
        wchar_t szKeyword[kuTextUnits]; // empty on systems whose spooler gives none
    };

    CForms();
    // Borrows the handle.
    CForms(HANDLE printer, bool enumerate);
    // Opens the printer and owns the handle; a printer that cannot be opened or read gives no forms.
    CForms(const wchar_t* name, bool enumerate);
    CForms(const CForms&) = delete;
    CForms& operator=(const CForms&) = delete;
    virtual ~CForms();

    // Reads the printer's forms, at most 65535, in place of those held, and returns their number.
    DWORD EnumPrinterForms(HANDLE printer);
    DWORD EnumPrinterForms();
    void CleanUp();
    DWORD GetNumForms() const;
    // The bytes of the records.
    DWORD GetPrinterFormsDBSize() const;

    // The form of exactly that name, or of that index; null when there is none. The pointer lasts until the records
    // are read again, dropped, or sorted by the other lookup.
    _VRL_FORM_INFO* GetFormW(const wchar_t* name);
    _VRL_FORM_INFO* GetFormW(WORD index);
    // Reads the forms first when none are held.
    bool DoesFormExist(HANDLE printer, const wchar_t* name);
    bool DoesFormExist(const wchar_t* name);

    // The spooler's calls at level 1. A failure is kept as GetFormsError and left as the last error.
    bool AddFormW(HANDLE printer, FORM_INFO_1W* form);
    bool AddFormW(FORM_INFO_1W* form);
    bool SetFormW(HANDLE printer, const wchar_t* name, FORM_INFO_1W* form);
    // By the record's own name.
    bool SetFormW(HANDLE printer, FORM_INFO_1W* form);
    bool SetFormW(FORM_INFO_1W* form);
    // The Win32 error of the last AddFormW or SetFormW that failed; 0 when none has.
    DWORD GetFormsError() const;

private:
    // INVALID_HANDLE_VALUE while none is held, so that the spooler refuses cleanly.
    HANDLE HeldHandle();
    bool Succeeded(BOOL result);

    Printer m_oPrinter;
    WORD m_wNumForms = 0;
    bool m_bSortedByName = false;
    bool m_bSortedByIndex = false;
    std::vector<_VRL_FORM_INFO> m_oRecords;
    DWORD m_dwLastError = ERROR_SUCCESS;
};
