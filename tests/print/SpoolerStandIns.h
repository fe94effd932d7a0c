#pragma once

// What Wine's spooler cannot be made to do.

#include "support/ImportSwap.h"
#include "support/TestPrinter.h"

inline BOOL FailWith(DWORD error)
{
    ::SetLastError(error);
    return FALSE;
}

// GetPrinterW, but level 4 gives that name and server. The texts must outlive the record.
inline BOOL GetPrinterNamed(wchar_t* name, wchar_t* server, HANDLE printer, DWORD level, BYTE* data, DWORD size,
                            DWORD* needed)
{
    if (!::GetPrinterW(printer, level, data, size, needed))
        return FALSE;
    if (level == 4)
        *reinterpret_cast<PRINTER_INFO_4W*>(data) = {.pPrinterName = name, .pServerName = server};
    return TRUE;
}

// The library takes every printer for one of that name.
inline ImportSwap PretendPrinterName(CVString name, CVString server = {})
{
    return SWAP_IMPORT(GetPrinterW, [=](auto... arguments) mutable {
        return GetPrinterNamed(name.GetBuffer(), server.GetBuffer(), arguments...);
    });
}

// The library can read no printer's name.
inline ImportSwap RefusePrinterName()
{
    return SWAP_IMPORT(GetPrinterW, [](HANDLE printer, DWORD level, auto... rest) {
        return level == 4 ? FailWith(ERROR_ACCESS_DENIED) : ::GetPrinterW(printer, level, rest...);
    });
}
