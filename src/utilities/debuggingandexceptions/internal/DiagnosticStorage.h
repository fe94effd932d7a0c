#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// One printer's INI file of diagnostic counters and records in the current user's low-rights area:
// <user's low-integrity folder>\<printer as a file name>\VorlaPrintDiag\Diagnostics.data. Writes make the folders
// on the way; a new file is begun in UTF-16, so that any text is kept. No operation throws.
class DiagnosticStorage
{
public:
    // INVALID_HANDLE_VALUE and null both stand for no printer; the name then is empty.
    explicit DiagnosticStorage(HANDLE printer);

    const CVString& GetPrinterName() const { return m_csPrinterName; }

    long GetLongValue(const wchar_t* section, const wchar_t* key, long fallback) const;
    bool SetLongValue(const wchar_t* section, const wchar_t* key, long value) const;
    bool SetStringValue(const wchar_t* section, const wchar_t* key, const CVString& value) const;
    // The number of keys in the section; 0 when there is none.
    int GetCountOfSubKeys(const wchar_t* section) const;
    // Removes the section with its keys. True also when the file does not exist.
    bool DeleteKeyAndSubkeys(const wchar_t* section) const;

private:
    bool PrepareFile() const;

    CVString m_csPrinterName;
    CVString m_csFolder;
    CVString m_csIniFilePath;
};
