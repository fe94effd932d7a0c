// Sharing a printer of this machine.

#include "environment/print/internal/LocalPrinters.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"

#include <algorithm>

namespace
{

bool IsShared(const PRINTER_INFO_2W& info)
{
    return (info.Attributes & PRINTER_ATTRIBUTE_SHARED) != 0;
}

} // namespace

bool Printer::SharePrinter(CVString& name)
{
    CVString printerName;
    if (!GetPrinterName(m_hPrinter, printerName))
        return false;
    ByteBuffer records;
    const auto printers = LocalPrinterRecords(records);
    const CVString shareName = FirstFreeName(printerName, [&](const CVString& candidate, bool first) {
        return std::ranges::any_of(printers, [&](const PRINTER_INFO_2W& info) {
            return IsShared(info) &&
                   (IsNamed(info.pShareName, candidate) || (!first && IsNamed(info.pPrinterName, candidate)));
        });
    });

    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(printerName);
    if (!WriteSharing(&shareName))
        return false;
    name = printerName;
    return true;
}

bool Printer::SharePrinter(CVString printerName, CVString& name)
{
    if (printerName.IsBlank())
        return false;
    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(printerName);
    return IsValidHandle() && SharePrinter(name);
}

bool Printer::UnSharePrinter(HANDLE printer)
{
    CVString printerName;
    if (!GetPrinterName(printer, printerName))
        return false;
    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(printerName);
    return WriteSharing(nullptr) && IsValidHandle();
}

bool Printer::WriteSharing(const CVString* shareName)
{
    PRINTER_INFO_2W* info = ReadInfo<PRINTER_INFO_2W>(m_hPrinter);
    if (!info)
        return false;
    // Without a security descriptor, the printer keeps the one it has.
    info->pSecurityDescriptor = nullptr;
    if (shareName)
    {
        info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
        info->pShareName = shareName->GetLpwstrForReadingOnly();
    }
    else
        info->Attributes &= ~PRINTER_ATTRIBUTE_SHARED;
    return WriteInfo(m_hPrinter, *info);
}

bool Printer::UnSharePrinter()
{
    return UnSharePrinter(m_hPrinter);
}

bool Printer::IsPrinterShared(HANDLE printer)
{
    CVString printerName;
    if (!GetPrinterName(printer, printerName))
        return false;
    ByteBuffer records;
    return std::ranges::any_of(LocalPrinterRecords(records), [&](const PRINTER_INFO_2W& info) {
        return IsShared(info) && (IsNamed(info.pShareName, printerName) || IsNamed(info.pPrinterName, printerName));
    });
}

bool Printer::IsPrinterShared()
{
    return IsPrinterShared(m_hPrinter);
}
