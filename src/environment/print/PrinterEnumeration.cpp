#include "environment/print/internal/Enumerate.h"
#include "environment/print/internal/LocalPrinters.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"

#include <algorithm>

bool Printer::EnumeratePrinters(DWORD flags, DWORD level, ByteBuffer& out, DWORD* count)
{
    return EnumerateRecords(out, count, [&](BYTE* data, DWORD size, DWORD* needed, DWORD* found) {
        return ::EnumPrintersW(flags, nullptr, level, data, size, needed, found);
    });
}

int Printer::EnumLocalPrinters(ByteBuffer& out)
{
    DWORD count = 0;
    EnumeratePrinters(PRINTER_ENUM_LOCAL, kdwInfoLevel<PRINTER_INFO_2W>, out, &count);
    return static_cast<int>(count);
}

int Printer::EnumLocalAndNetworkPrinters(ByteBuffer& out)
{
    DWORD count = 0;
    EnumeratePrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NETWORK,
                      kdwInfoLevel<PRINTER_INFO_4W>, out, &count);
    return static_cast<int>(count);
}

bool Printer::IsPrintDriverInstalledMultipleTimes(const CVString& driverName)
{
    if (driverName.IsEmpty())
        return false;
    ByteBuffer records;
    const auto usesDriver = [&](const PRINTER_INFO_2W& info) { return IsNamed(info.pDriverName, driverName); };
    return std::ranges::count_if(LocalPrinterRecords(records), usesDriver) > 1;
}
