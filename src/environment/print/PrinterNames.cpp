// A printer's names, and what they tell about it.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <cwchar>

bool Printer::GetPrinterName(HANDLE printer, CVString& name)
{
    return ReadInfoText(printer, &PRINTER_INFO_4W::pPrinterName, name);
}

bool Printer::GetPrinterName(CVString& name)
{
    return GetPrinterName(m_hPrinter, name);
}

bool Printer::GetPrintDriverName(HANDLE printer, CVString& name)
{
    return ReadInfoText(printer, &PRINTER_INFO_2W::pDriverName, name);
}

bool Printer::GetPrintDriverName(CVString& name)
{
    return GetPrintDriverName(m_hPrinter, name);
}

bool Printer::GetShareName(HANDLE printer, CVString& name)
{
    return ReadInfoText(printer, &PRINTER_INFO_2W::pShareName, name);
}

bool Printer::GetShareName(CVString& name)
{
    return GetShareName(m_hPrinter, name);
}

bool Printer::GetPrinterNameInStandardFormForUseAsRegKey(CVString& keyName)
{
    const bool read = GetPrinterName(keyName);
    keyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(keyName, m_hPrinter);
    return read;
}

CVString Printer::GetServerName(HANDLE printer)
{
    CVString server;
    ReadInfoText(printer, &PRINTER_INFO_4W::pServerName, server);
    return server;
}

CVString Printer::GetServerName()
{
    return GetServerName(m_hPrinter);
}

bool Printer::IsRemotePrinterConnection(HANDLE printer)
{
    return !GetServerName(printer).IsEmpty();
}

bool Printer::IsRemotePrinterConnection(const wchar_t* name)
{
    return OnNamedPrinter(name, PrinterAccess::Default,
                          [&](HANDLE printer) { return IsRemotePrinterConnection(printer); });
}

bool Printer::IsRemotePrinterConnection()
{
    return IsRemotePrinterConnection(m_hPrinter);
}

bool Printer::IsIppPrinter()
{
    const auto* info = ReadInfo<PRINTER_INFO_4W>(m_hPrinter);
    if (!info || !info->pPrinterName)
        return false;
    const wchar_t* name = _wcslwr(info->pPrinterName);
    return std::wcsstr(name, LR"(\\http:)") || std::wcsstr(name, LR"(\\https:)");
}

bool Printer::IsHiddenGuidPrinter(const wchar_t* name)
{
    return name && std::wcsstr(name, LR"(\\CSR|)");
}

bool Printer::IsMSSeparatorPageSelected()
{
    CVString file;
    ReadInfoText(m_hPrinter, &PRINTER_INFO_2W::pSepFile, file);
    return !file.IsEmpty();
}
