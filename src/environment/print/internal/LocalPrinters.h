#pragma once

#include "environment/print/Printer.h"

#include <span>

// The level-2 records of this machine's printers, which point into the buffer.
std::span<const PRINTER_INFO_2W> LocalPrinterRecords(ByteBuffer& buffer);

// Whether a record's text is the name, compared with case; a missing text is no name.
bool IsNamed(const wchar_t* field, const CVString& name);

// The name, or "<name>-2", "<name>-3" and so on, the first that no printer takes.
template <class Taken>
CVString FirstFreeName(const CVString& wanted, Taken&& taken)
{
    constexpr int knFirstSuffix = 2;
    CVString candidate = wanted;
    for (int suffix = knFirstSuffix; taken(candidate, suffix == knFirstSuffix); ++suffix)
        candidate = CVString::FormatString(L"%s-%d", wanted.GetLpcwstr(), suffix);
    return candidate;
}
