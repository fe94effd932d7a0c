#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"

// A printer whose name cannot be read is never entered: all such printers would share one entry.
std::map<CVString, CVString> Printer::m_PortCaches;
CriticalResource Printer::m_scPortCachesResource(L"PrinterPortCaches");

bool Printer::GetPrinterPort(HANDLE printer, CVString& port)
{
    port.Empty();
    CVString name;
    GetPrinterName(printer, name);

    const OwnedCriticalResource lock(m_scPortCachesResource);
    if (const auto known = m_PortCaches.find(name); known != m_PortCaches.end())
        port = known->second;
    if (port.IsEmpty())
        port = ReadAndCachePort(printer, name);
    return !port.IsEmpty();
}

bool Printer::GetPrinterPort(CVString& port)
{
    return GetPrinterPort(m_hPrinter, port);
}

bool Printer::UpdatePortCacheAsPortChanged(HANDLE printer)
{
    CVString name;
    GetPrinterName(printer, name);

    const OwnedCriticalResource lock(m_scPortCachesResource);
    return !ReadAndCachePort(printer, name).IsEmpty();
}

bool Printer::UpdatePortCacheAsPortChanged()
{
    return UpdatePortCacheAsPortChanged(m_hPrinter);
}

CVString Printer::ReadAndCachePort(HANDLE printer, const CVString& name)
{
    CVString port;
    if (ReadInfoText(printer, &PRINTER_INFO_2W::pPortName, port) && !name.IsEmpty())
        m_PortCaches[name] = port;
    return port;
}
