// Printer-data values that carry their own CRC.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"

namespace
{

constexpr DWORD kdwCrcBytes = sizeof(DWORD);

long CrcOf(const BYTE* payload, DWORD size)
{
    return static_cast<long>(Crc32::GetCrc(payload, size));
}

} // namespace

bool Printer::SetCrc32PrinterData(HANDLE printer, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    const auto* payload = static_cast<const BYTE*>(data);
    ByteBuffer framed = ByteBuffer::createFromLongValue(CrcOf(payload, size));
    framed.appendLpbyte(payload, size);
    return WriteData(printer, kszDriverDataKey, value, type, std::move(framed));
}

bool Printer::SetCrc32PrinterData(const wchar_t* name, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return OnNamedPrinter(name, PrinterAccess::All,
                          [&](HANDLE printer) { return SetCrc32PrinterData(printer, value, type, data, size); });
}

bool Printer::SetCrc32PrinterData(const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return SetCrc32PrinterData(m_hPrinter, value, type, data, size);
}

void* Printer::GetCrc32PrinterData(HANDLE printer, const wchar_t* value)
{
    return ReadData(printer, kszDriverDataKey, value) ? GetCrc32PrinterDataPtr() : nullptr;
}

void* Printer::GetCrc32PrinterData(const wchar_t* name, const wchar_t* value)
{
    return OnNamedPrinter(name, PrinterAccess::Default,
                          [&](HANDLE printer) { return GetCrc32PrinterData(printer, value); });
}

void* Printer::GetCrc32PrinterData(const wchar_t* value)
{
    return GetCrc32PrinterData(m_hPrinter, value);
}

void* Printer::GetCrc32PrinterDataPtr()
{
    if (m_oData.size() < kdwCrcBytes)
        return nullptr;
    BYTE* const payload = m_oData.data() + kdwCrcBytes;
    if (m_oData.getAsLongValue() == CrcOf(payload, GetCrc32PrinterDataSize()))
        return payload;
    ClearPrinterData();
    return nullptr;
}

DWORD Printer::GetCrc32PrinterDataSize() const
{
    return m_oData.size() < kdwCrcBytes ? 0 : GetPrinterDataSize() - kdwCrcBytes;
}
