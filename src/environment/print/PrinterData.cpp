// Printer data by way of a Printer's buffer.

#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <algorithm>
#include <span>

namespace
{

constexpr int knReadRetries = 5;

bool AsksForRoom(DWORD code)
{
    return code == ERROR_MORE_DATA || code == ERROR_INSUFFICIENT_BUFFER;
}

// Turns the code of a printer-data call into a result and a last error.
bool Succeeded(DWORD code)
{
    ::SetLastError(code);
    return code == ERROR_SUCCESS;
}

} // namespace

DWORD Printer::CallGetPrinterDataExWithRetries(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD* type,
                                               ByteBuffer& buffer)
{
    DWORD needed = 0;
    const auto read = [&] {
        return GetPrinterDataExMandatoryWrapper(printer, key, value, type, buffer.data(), buffer.size(), &needed);
    };

    DWORD code = read();
    for (int retry = 1; retry <= knReadRetries && AsksForRoom(code); ++retry)
    {
        // Gives whoever keeps writing the value a chance to finish.
        if (retry == knReadRetries)
            ::Sleep(0);
        buffer.assign(std::max<size_t>(buffer.size(), needed), 0);
        code = read();
    }
    buffer.resize(needed);
    ::SetLastError(code);
    return code;
}

void* Printer::ReadData(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    DWORD type = kdwNone;
    DWORD size = 0;
    DWORD code = GetPrinterDataExMandatoryWrapper(printer, key, value, &type, nullptr, 0, &size);
    ByteBuffer bytes;
    if (AsksForRoom(code) && size != 0)
    {
        bytes.resize(size);
        code = CallGetPrinterDataExWithRetries(printer, key, value, &type, bytes);
    }

    ClearPrinterData();
    if (!Succeeded(code) || bytes.empty())
        return nullptr;
    m_oData.swap(bytes);
    m_dwDataType = type;
    return m_oData.data();
}

CVString Printer::GetPrinterDataString(const wchar_t* key, const wchar_t* value)
{
    if (!ReadData(m_hPrinter, key, value))
        return {};
    const CVString text = win32::BoundedText(m_oData.data(), m_oData.size());
    m_oData.appendNullChar();
    return text;
}

void* Printer::GetPrinterDataPtr()
{
    return m_oData.empty() ? nullptr : m_oData.data();
}

DWORD Printer::GetPrinterDataSize() const
{
    return static_cast<DWORD>(m_oData.size());
}

DWORD Printer::GetPrinterDataType() const
{
    return m_dwDataType;
}

void Printer::ClearPrinterData()
{
    if (!m_oData.empty())
    {
        m_dwDataType = kdwNone;
        m_oData.clear();
    }
}

bool Printer::WriteData(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type, ByteBuffer data)
{
    const DWORD code = SetPrinterDataExMandatoryWrapper(printer, key, value, type, data.data(), data.size());
    m_oData = std::move(data);
    m_dwDataType = type;
    return Succeeded(code);
}

bool Printer::SetPrinterDataString(HANDLE printer, const wchar_t* value, const CVString& text)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text.GetLpcwstr());
    const DWORD size = (text.GetLength() + 1) * sizeof(wchar_t);
    return Succeeded(SetPrinterDataExMandatoryWrapper(printer, kszDriverDataKey, value, REG_SZ, bytes, size));
}

bool Printer::SetPrinterDataString(const wchar_t* value, const CVString& text)
{
    return SetPrinterDataString(m_hPrinter, value, text);
}

bool Printer::ZeroOutPrinterData(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type)
{
    constexpr BYTE kZero[sizeof(DWORD)]{};
    const DWORD code = SetPrinterDataExMandatoryWrapper(printer, key, value, type, kZero, sizeof(kZero));
    ClearPrinterData();
    return Succeeded(code);
}

bool Printer::DeleteData(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    const DWORD code = DeletePrinterDataExMandatoryWrapper(printer, key, value);
    ClearPrinterData();
    return Succeeded(code);
}

std::vector<CVString> Printer::ListData(HANDLE printer, const wchar_t* key)
{
    DWORD count = 0;
    const auto listing = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return Succeeded(EnumPrinterDataExMandatoryWrapper(printer, key, data, size, needed, &count));
    });
    std::vector<CVString> names;
    if (!listing)
        return names;

    for (const PRINTER_ENUM_VALUESW& record : std::span(listing->As<PRINTER_ENUM_VALUESW>(), count))
    {
        // Copied as bytes, since the mirror does not align its names.
        const ByteBuffer name(reinterpret_cast<const BYTE*>(record.pValueName), record.cbValueName);
        names.push_back(win32::BoundedText(name.data(), name.size()));
    }
    return names;
}

void Printer::EnumPrinterKeyW(HANDLE printer, const CVString& key, std::vector<CVString>& subKeys)
{
    const auto list = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return Succeeded(::EnumPrinterKeyW(printer, key, reinterpret_cast<wchar_t*>(data), size, needed));
    });
    subKeys = list ? win32::BoundedTextList(list->Bytes().data(), list->Bytes().size()) : std::vector<CVString>();
}
