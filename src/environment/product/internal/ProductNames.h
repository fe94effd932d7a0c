#pragma once

// Names that the product data shares with the driver's package, its installers and its other modules.
namespace product
{

// The owner of the records of objects without a printer.
inline constexpr wchar_t kszTransientOwner[] = L"Transient";

inline constexpr wchar_t kszProductKeyPrefix[] = L"q4";
inline constexpr wchar_t kszProductKeySuffix[] = L"QN";

// Record keys that this library reads itself.
inline constexpr wchar_t kszFamPathKey[] = L"FAMPATH";
inline constexpr wchar_t kszUsbProductIdKey[] = L"USB_PRODUCT_ID";

// The printer-data value that holds a printer's records.
inline constexpr wchar_t kszProductMappingsValue[] = L"VProductData";

// Folders of the product data.
inline constexpr wchar_t kszProductDataFolder[] = L"Product Data";
inline constexpr wchar_t kszPublicDcpFolder[] = L"Public\\DCPs";
inline constexpr wchar_t kszVersionFolder[] = L"V5.0";
inline constexpr wchar_t kszAppDataFolder[] = L"Vorla";

// The content version of a DCP folder that tells none.
inline constexpr wchar_t kszDcpVersionFile[] = L"DCPVersion.txt";
inline constexpr wchar_t kszDefaultDcpVersion[] = L"5.528.11.1";

} // namespace product
