#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <concepts>

// Hands a command line to the system's printer user interface, and returns whether it reports success.
bool CallPrintUiEntry(const CVString& commandLine);

// The same for a format whose every %s stands between double quotes. A text that holds a double quote would add
// switches of its own, so it gives false without a call.
//
//     RunPrintUi(LR"(/n "%s" /k /q)", printerName)
bool RunPrintUi(const wchar_t* format, const std::same_as<CVString> auto&... texts)
{
    return ((texts.Find(L'"') < 0) && ...) && CallPrintUiEntry(CVString::FormatString(format, texts.GetLpcwstr()...));
}
