#pragma once

#include "utilities/utilitiesdll/Export.h"

// Wide-text access to an INI file through the platform's private-profile calls, with the file name last.
//
// Single keys go to the platform's wide calls. Whole sections and the list of section names go to its 8-bit calls
// with the text in UTF-8 and the file name in the ANSI code page, so they agree with the wide calls only on ASCII
// sections. A null argument, a size of 0, or a name that has no UTF-8 form refuses a call before the platform is
// asked: the call then gives its failure value. Nothing throws. Any number of objects may work on one file.
class Q4UTIL_API UTF8Ini
{
public:
    UTF8Ini() = default;
    UTF8Ini(const UTF8Ini&) = default;
    UTF8Ini& operator=(const UTF8Ini&) = default;
    virtual ~UTF8Ini();

    // The default when refused.
    unsigned GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int defaultValue,
                                   const wchar_t* file) const;
    // The count of characters copied, as the platform answers; out is terminated whenever size is not 0.
    int GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* out,
                                 unsigned long size, const wchar_t* file) const;
    bool GetPrivateProfileStructW(const wchar_t* section, const wchar_t* key, void* out, unsigned size,
                                  const wchar_t* file) const;

    // Fill out with a list of texts, each closed by a NUL, and a closing NUL, all within size units. The answer is
    // the platform's count of UTF-8 bytes: size - 2 when the list did not fit. A section's entries have size - 1
    // units of room, the list of names size - 2.
    unsigned long GetPrivateProfileSectionW(const wchar_t* section, wchar_t* out, unsigned long size,
                                            const wchar_t* file) const;
    unsigned long GetPrivateProfileSectionNamesW(wchar_t* out, unsigned long size, const wchar_t* file) const;

    // A null value deletes the key, a null key the section.
    bool WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                    const wchar_t* file) const;
    // Written as decimal text.
    bool WritePrivateProfileInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file) const;
    bool WritePrivateProfileStructW(const wchar_t* section, const wchar_t* key, void* data, unsigned size,
                                    const wchar_t* file) const;
    // A null text deletes the section; otherwise the text is one entry, "key=value", which replaces the section.
    bool WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* text, const wchar_t* file) const;
};
