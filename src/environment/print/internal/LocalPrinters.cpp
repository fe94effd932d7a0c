#include "environment/print/internal/LocalPrinters.h"

std::span<const PRINTER_INFO_2W> LocalPrinterRecords(ByteBuffer& buffer)
{
    const int count = Printer::EnumLocalPrinters(buffer);
    return {reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data()), static_cast<size_t>(count)};
}

bool IsNamed(const wchar_t* field, const CVString& name)
{
    return field && name == field;
}
