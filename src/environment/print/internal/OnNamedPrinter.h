#pragma once

#include "environment/print/Printer.h"

#include <type_traits>

enum class PrinterAccess
{
    Default,
    All,
};

// The form of an operation that takes a printer's name: runs operation(HANDLE) on a handle that is closed again at
// once. When the printer cannot be opened the result is false or null, with the spooler's last error.
template <class Operation>
std::invoke_result_t<Operation, HANDLE> OnNamedPrinter(const wchar_t* name, PrinterAccess access, Operation&& operation)
{
    Printer opened(name, access == PrinterAccess::All);
    if (!opened.IsValidHandle())
        return {};
    return operation(opened.GetPrinterHandle());
}
