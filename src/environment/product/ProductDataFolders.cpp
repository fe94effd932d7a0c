// Where a printer's product data lies on this machine.

#include "environment/print/PrintDriver.h"
#include "environment/product/internal/ProductNames.h"
#include "environment/product/internal/ProductPaths.h"
#include "environment/product/ProductData.h"
#include "environment/security/User.h"
#include "utilities/utilitiesdll/win32/Unique.h"

CVString ProductData::GetProductDataFolderWithoutVersion(bool localForm) const
{
    if (m_bTransient)
    {
        const OwnedCriticalResource lock(m_CriticalStaticResource);
        return m_sTransientPath;
    }
    if (!m_bPrinterIsLocal && !localForm)
        return GetVorlaAppDataFolderPath();
    return CVString::FormatString(L"%s\\%s\\%s",
                                  PrintDriver::GetVorlaDriverDataFilePathFromHandle(HeldHandle()).GetLpcwstr(),
                                  product::kszProductDataFolder, m_csProductKey.GetLpcwstr());
}

CVString ProductData::GetPublicDCPFolderPath(bool versioned) const
{
    CVString base = GetProductDataFolderWithoutVersion(true);
    if (!m_bTransient && !m_csProductKey.IsEmpty() && base.Find(m_csProductKey) != 0)
    {
        base.Replace(m_csProductKey, product::kszPublicDcpFolder);
        base += L'\\' + m_csProductKey;
    }
    return versioned ? base + L'\\' + product::kszVersionFolder : base;
}

CVString ProductData::GetPrinterModelProductDataFolder() const
{
    // The id can come from a record's "FAMPATH".
    const CVString productId = GetPrinterProductUniqueId();
    if (!product::IsRelativePathBelow(productId))
        return {};
    return CVString::FormatString(L"%s\\%s", GetPublicDCPFolderPath(true).GetLpcwstr(), productId.GetLpcwstr());
}

CVString ProductData::GetVorlaAppDataFolderPath() const
{
    return User().GetUserApplicationDirectory() + L'\\' + product::kszAppDataFolder + L'\\' + m_csProductKey;
}

bool ProductData::HasProductCabBeenExtracted() const
{
    WIN32_FIND_DATAW found{};
    const win32::UniqueFind search(::FindFirstFileW(GetPublicDCPFolderPath(true), &found));
    return static_cast<bool>(search);
}

bool ProductData::HasProductCabBeenExtracted(HANDLE printer)
{
    return ProductData(printer, {}, MT_STORED_PRODUCT_ID, {}).HasProductCabBeenExtracted();
}
