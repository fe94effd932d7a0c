// The product and the model that the installer recorded in a printer's data.

#include "environment/print/Printer.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <cstdlib>

namespace
{

struct IdentityValue
{
    const wchar_t* name;
    DWORD maximumBytes;
};

constexpr IdentityValue koProductId{L"vProdUID", 100};
constexpr IdentityValue koModelId{L"vModelId", 200};
constexpr IdentityValue koModelVersion{L"vModelVersion", 100};

constexpr int knShortestProductId = 3;
constexpr int knLongestProductId = 4;
// This also rules out "0", which stands for a model that is not yet known.
constexpr int knShortestModelId = 2;
constexpr DWORD kdwFirstModelVersion = 1;
constexpr wchar_t kszMobileProductId[] = L"KQ07";

// Empty when the value is missing or too long.
CVString ReadText(HANDLE printer, const IdentityValue& value)
{
    ByteBuffer bytes;
    bytes.resize(value.maximumBytes);
    DWORD needed = 0;
    const DWORD code = Printer::GetPrinterDataExMandatoryWrapper(printer, Printer::kszDriverDataKey, value.name,
                                                                 nullptr, bytes.data(), value.maximumBytes, &needed);
    return code == ERROR_SUCCESS ? win32::BoundedText(bytes.data(), bytes.size()) : CVString();
}

} // namespace

CVString Printer::GetPrinterProductUniqueIdFromIniFile() const
{
    const CVString id = ReadText(m_hPrinter, koProductId);
    return id.GetLength() >= knShortestProductId && id.GetLength() <= knLongestProductId ? id : CVString();
}

bool Printer::IsVorlaPeregrixDriver() const
{
    return GetPrinterProductUniqueIdFromIniFile() == kszMobileProductId;
}

CVString Printer::GetPrinterModelIdFromIniFile() const
{
    const CVString id = ReadText(m_hPrinter, koModelId);
    return id.GetLength() >= knShortestModelId ? id : CVString();
}

DWORD Printer::GetPrinterModelVersion() const
{
    const int version = _wtoi(ReadText(m_hPrinter, koModelVersion));
    return version != 0 ? version : kdwFirstModelVersion;
}
