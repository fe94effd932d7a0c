// The print processor of a printer, and those of this machine.

#include "environment/print/internal/Enumerate.h"
#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"

#include "utilities/debuggingandexceptions/Exceptions.h"

#include <algorithm>
#include <span>

namespace
{

constexpr wchar_t kszVorlaPrintProcessor[] = L"VorlaV5Print";
constexpr wchar_t kszWinPrintPrintProcessor[] = L"winprint";
constexpr wchar_t kszXpsPrintProcessor[] = L"MS_XPS";

} // namespace

bool Printer::IsPrintProcessorInstalled(const wchar_t* name, HANDLE printer)
{
    CVString used;
    return name && GetPrintProcessorName(printer, used) && !used.IsEmpty() && used.CompareNoCase(name) == 0;
}

bool Printer::IsPrintProcessorInstalled(const wchar_t* name)
{
    ByteBuffer records;
    DWORD count = 0;
    const bool listed = EnumerateRecords(records, &count, [](BYTE* data, DWORD size, DWORD* needed, DWORD* found) {
        return ::EnumPrintProcessorsW(nullptr, nullptr, 1, data, size, needed, found);
    });
    if (!name || !listed || records.empty())
        return false;
    const std::span processors(reinterpret_cast<const PRINTPROCESSOR_INFO_1W*>(records.data()), count);
    return std::ranges::any_of(processors, [&](const PRINTPROCESSOR_INFO_1W& processor) {
        return processor.pName && _wcsicmp(processor.pName, name) == 0;
    });
}

bool Printer::IsUsingVorlaCorvaltPrintProcessor(HANDLE printer)
{
    return IsPrintProcessorInstalled(kszVorlaPrintProcessor, printer);
}

bool Printer::IsUsingWinPrintPrintProcessor(HANDLE printer)
{
    return IsPrintProcessorInstalled(kszWinPrintPrintProcessor, printer);
}

bool Printer::IsUsingMs_XpsPrintProcessor(HANDLE printer)
{
    return IsPrintProcessorInstalled(kszXpsPrintProcessor, printer);
}

bool Printer::GetPrintProcessorName(HANDLE printer, CVString& name)
{
    try
    {
        return ReadInfoText(printer, &PRINTER_INFO_2W::pPrintProcessor, name);
    }
    catch (const ExceptionPrinterFailure&)
    {
        name.Empty();
        return false;
    }
}

bool Printer::GetPrintProcessorName(const wchar_t* printerName, CVString& name)
{
    name.Empty();
    return OnNamedPrinter(printerName, PrinterAccess::Default,
                          [&](HANDLE printer) { return GetPrintProcessorName(printer, name); });
}

bool Printer::GetPrintProcessorName(CVString& name)
{
    return GetPrintProcessorName(m_hPrinter, name);
}

bool Printer::SetPrintProcessorName(HANDLE printer, const wchar_t* name)
{
    try
    {
        PRINTER_INFO_2W* info = ReadInfo<PRINTER_INFO_2W>(printer);
        if (!name || !info || info->pServerName)
            return false;
        info->pPrintProcessor = const_cast<wchar_t*>(name);
        if (WriteInfo(printer, *info))
            return true;
        // The record stays in this object's buffer while another object opens the printer with more rights.
        Printer allAccess;
        allAccess.CreateAllAccessHandle(printer);
        return allAccess.SetPrinterInfo(allAccess.GetPrinterHandle(), kdwInfoLevel<PRINTER_INFO_2W>,
                                        reinterpret_cast<BYTE*>(info), 0);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::SetPrintProcessorName(const wchar_t* printerName, const wchar_t* name)
{
    return OnNamedPrinter(printerName, PrinterAccess::All,
                          [&](HANDLE printer) { return SetPrintProcessorName(printer, name); });
}

bool Printer::SetPrintProcessorName(const wchar_t* name)
{
    return SetPrintProcessorName(m_hPrinter, name);
}
