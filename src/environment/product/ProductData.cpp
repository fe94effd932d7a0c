// The object, its copies, and the records that all objects of the process share.

#include "environment/product/ProductData.h"

#include "environment/product/internal/ProductNames.h"

CriticalResource ProductData::m_CriticalStaticResource(L"ProductDataMappings");
std::map<CVString, std::map<CVString, CVString>> ProductData::m_productMappings;
std::map<CVString, std::vector<MappingData>> ProductData::m_oProductMappings;
CVString ProductData::m_sTransientPath;
const bool ProductData::bDefaultValueFalse = false;

ProductData::ProductData() = default;

ProductData::ProductData(HANDLE printer, CVString model, _ModelType type, CVString fallback)
{
    Initialize(printer, model, type, fallback);
}

ProductData::ProductData(const ProductData& other)
{
    CopyFromAnother(other, false, false);
}

ProductData::~ProductData() = default;

void ProductData::CopyFromAnother(const ProductData& other, bool reopenHandle, bool greatestAccess)
{
    if (&other == this)
        return;
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    if (const HANDLE printer = other.HeldHandle(); Printer::IsValidHandle(printer))
    {
        if (reopenHandle)
        {
            CVString name;
            m_oPrinter.GetPrinterName(printer, name);
            if (greatestAccess)
                m_oPrinter.CreateGreatestAccessHandleAllowed(name);
            else
                m_oPrinter.CreateHandle(name, nullptr);
        }
        else
        {
            m_oPrinter.ClosePrinterHandleIfOwned();
            m_oPrinter.SetPrinterHandle(printer, false);
        }
    }
    m_oCurrentRecord = other.m_oCurrentRecord;
    m_csProductUniqueId = other.m_csProductUniqueId;
    m_csProductKey = other.m_csProductKey;
    m_eModelType = other.m_eModelType;
    m_bInitialized = other.m_bInitialized;
    m_bValidated = other.m_bValidated;
    m_bTransient = other.m_bTransient;
    m_bPrinterIsLocal = other.m_bPrinterIsLocal;
    m_oDCPMap = other.m_oDCPMap;
    // They belong to the former model.
    m_voPdlCommands.clear();
    m_ullPdlMask = 0;
}

ProductData& ProductData::operator=(const ProductData& other)
{
    CopyFromAnother(other, false, false);
    return *this;
}

HANDLE ProductData::HeldHandle() const
{
    return m_oPrinter.GetPrinterHandle(false);
}

HANDLE ProductData::GetAssociatedPrinterHandle() const
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    const HANDLE printer = HeldHandle();
    return Printer::IsValidHandle(printer) ? printer : INVALID_HANDLE_VALUE;
}

bool ProductData::IsPrinterLocalPrinter() const
{
    return !m_oPrinter.IsRemotePrinterConnection(GetAssociatedPrinterHandle());
}

CVString ProductData::GetPrinterName() const
{
    CVString name;
    if (!m_oPrinter.GetPrinterName(GetAssociatedPrinterHandle(), name))
        name.Empty();
    return name;
}

CVString ProductData::GetServerName() const
{
    return m_oPrinter.GetServerName(GetAssociatedPrinterHandle());
}

CVString ProductData::GetModelName() const
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    return m_oCurrentRecord.GetModel();
}

CVString ProductData::GetPrinterProductUniqueId() const
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    return m_csProductUniqueId;
}

CVString ProductData::GetMappingFromRegistry(const wchar_t* key) const
{
    return m_oCurrentRecord.GetData(key);
}

CVString ProductData::OwnerName() const
{
    return m_bTransient ? CVString(product::kszTransientOwner) : GetPrinterName();
}
