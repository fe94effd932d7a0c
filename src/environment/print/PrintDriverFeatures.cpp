// The values that the installer and the device configuration keep in a printer's data.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

namespace
{

// Empty for a value that is missing or of another type.
ByteBuffer ReadValue(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type)
{
    Printer reader;
    const void* data =
        reader.Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            printer, key, value);
    if (!data || reader.GetPrinterDataType() != type)
        return {};
    return {static_cast<const BYTE*>(data), reader.GetPrinterDataSize()};
}

} // namespace

CVString PrintDriver::GetDeviceFeatureValueStringEx(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    const ByteBuffer bytes = ReadValue(printer, key, value, REG_SZ);
    return win32::BoundedText(bytes.data(), bytes.size());
}

CVString PrintDriver::GetDeviceFeatureValueStringEx(const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
    return GetDeviceFeatureValueStringEx(Printer().CreateHandle(name), key, value);
}

CVString PrintDriver::GetDeviceFeatureValueString(HANDLE printer, const wchar_t* value)
{
    return GetDeviceFeatureValueStringEx(printer, Printer::kszDriverDataKey, value);
}

CVString PrintDriver::GetDeviceFeatureValueString(const wchar_t* name, const wchar_t* value)
{
    return OnNamedPrinter(name, PrinterAccess::Default,
                          [&](HANDLE printer) { return GetDeviceFeatureValueString(printer, value); });
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStringsEx(HANDLE printer, const wchar_t* key,
                                                                  const wchar_t* value)
{
    const ByteBuffer bytes = ReadValue(printer, key, value, REG_MULTI_SZ);
    return win32::BoundedTextList(bytes.data(), bytes.size());
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStringsEx(const wchar_t* name, const wchar_t* key,
                                                                  const wchar_t* value)
{
    return GetDeviceFeatureValueStringsEx(Printer().CreateHandle(name), key, value);
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStrings(HANDLE printer, const wchar_t* value)
{
    return GetDeviceFeatureValueStringsEx(printer, Printer::kszDriverDataKey, value);
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStrings(const wchar_t* name, const wchar_t* value)
{
    return GetDeviceFeatureValueStringsEx(name, Printer::kszDriverDataKey, value);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    const ByteBuffer bytes = ReadValue(printer, key, value, REG_DWORD);
    return bytes.size() < sizeof(DWORD) ? 0 : bytes.getAsLongValue();
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(const wchar_t* name, const wchar_t* key, const wchar_t* value)
{
    return GetDeviceFeatureValueDWORDEx(Printer().CreateHandle(name), key, value);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(HANDLE printer, const wchar_t* value)
{
    return GetDeviceFeatureValueDWORDEx(printer, Printer::kszDriverDataKey, value);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(const wchar_t* name, const wchar_t* value)
{
    return GetDeviceFeatureValueDWORDEx(name, Printer::kszDriverDataKey, value);
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    return GetDeviceFeatureValueDWORDEx(printer, key, value) == 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(const wchar_t* name, const wchar_t* key, const wchar_t* value)
{
    return GetDeviceFeatureValueBOOLEx(Printer().CreateHandle(name), key, value);
}

bool PrintDriver::GetDeviceFeatureValueBOOL(HANDLE printer, const wchar_t* value)
{
    return GetDeviceFeatureValueBOOLEx(printer, Printer::kszDriverDataKey, value);
}

bool PrintDriver::GetDeviceFeatureValueBOOL(const wchar_t* name, const wchar_t* value)
{
    return GetDeviceFeatureValueBOOLEx(name, Printer::kszDriverDataKey, value);
}
