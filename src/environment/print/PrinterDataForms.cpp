// The exported forms of reading, writing, deleting and listing printer data. Each supplies a handle and a key.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/Printer.h"

void* Printer::Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    return ReadData(printer, key, value);
}

void* Printer::Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* name, const wchar_t* key, const wchar_t* value)
{
    return OnNamedPrinter(name, PrinterAccess::Default, [&](HANDLE printer) { return ReadData(printer, key, value); });
}

void* Printer::Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* key, const wchar_t* value)
{
    return ReadData(m_hPrinter, key, value);
}

void* Printer::Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* value)
{
    return ReadData(printer, kszDriverDataKey, value);
}

void* Printer::Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* name, const wchar_t* value)
{
    return Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        name, kszDriverDataKey, value);
}

void* Printer::Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* value)
{
    return ReadData(m_hPrinter, kszDriverDataKey, value);
}

bool Printer::Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* value, ByteBuffer& out)
{
    if (!ReadData(printer, kszDriverDataKey, value))
        return false;
    out = m_oData;
    return true;
}

bool Printer::Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* value, ByteBuffer& out)
{
    return Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(m_hPrinter,
                                                                                                         value, out);
}

bool Printer::Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return WriteData(printer, key, value, type, {static_cast<const BYTE*>(data), size});
}

bool Printer::Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* name, const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return OnNamedPrinter(name, PrinterAccess::All, [&](HANDLE printer) {
        return Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            printer, key, value, type, data, size);
    });
}

bool Printer::Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, key, value, type, data, size);
}

bool Printer::Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        printer, kszDriverDataKey, value, type, data, size);
}

bool Printer::Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* name, const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        name, kszDriverDataKey, value, type, data, size);
}

bool Printer::Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* value, DWORD type, const void* data, DWORD size)
{
    return Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, kszDriverDataKey, value, type, data, size);
}

bool Printer::Corvalt_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    return DeleteData(printer, key, value);
}

bool Printer::Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const wchar_t* value)
{
    return DeleteData(printer, kszDriverDataKey, value);
}

bool Printer::Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* name, const wchar_t* value)
{
    return OnNamedPrinter(name, PrinterAccess::All,
                          [&](HANDLE printer) { return DeleteData(printer, kszDriverDataKey, value); });
}

bool Printer::Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
    const wchar_t* value)
{
    return DeleteData(m_hPrinter, kszDriverDataKey, value);
}

void Printer::Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    HANDLE printer, const CVString& key, std::vector<CVString>& names)
{
    names = ListData(printer, key);
}

void Printer::Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    const CVString& key, std::vector<CVString>& names)
{
    names = ListData(m_hPrinter, key);
}
