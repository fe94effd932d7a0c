// Which of the package's models stands behind the printer.

#include "environment/product/internal/ProductNames.h"
#include "environment/product/internal/ProductPaths.h"
#include "environment/product/ProductData.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

bool ProductData::Initialize(HANDLE printer, CVString model, _ModelType type, CVString fallback)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    m_bInitialized = true;
    m_oCurrentRecord.Clear();
    m_csProductUniqueId.Empty();
    m_bValidated = false;
    m_csProductKey.Empty();
    m_voPdlCommands.clear();
    m_ullPdlMask = 0;

    m_oPrinter.ClosePrinterHandleIfOwned();
    m_oPrinter.SetPrinterHandle(printer, false);
    m_eModelType = type;
    m_bTransient = printer == nullptr || printer == INVALID_HANDLE_VALUE;
    m_bPrinterIsLocal = m_bTransient || !m_oPrinter.IsRemotePrinterConnection(printer);

    CVString storedId = m_oPrinter.GetPrinterProductUniqueIdFromIniFile();
    // It names folders that the spooler writes.
    if (!product::IsSinglePathComponent(storedId))
        storedId.Empty();
    if (storedId.IsEmpty() && !m_bTransient)
        return false;
    m_csProductKey.Format(L"%s%s%s", product::kszProductKeyPrefix, storedId.GetLpcwstr(), product::kszProductKeySuffix);

    try
    {
        IdentifyModel(model, type, fallback, storedId);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
    return m_bValidated;
}

void ProductData::IdentifyModel(const CVString& model, _ModelType type, const CVString& fallback,
                                const CVString& storedId)
{
    CVString text = model;
    const auto adoptFamPath = [this] { m_csProductUniqueId = GetMappingFromRegistry(product::kszFamPathKey); };
    switch (type)
    {
    case MT_PRODUCT_UNIQUE_ID:
        m_csProductUniqueId = model;
        m_bValidated = true;
        return;
    case MT_MODEL_NAME:
    case MT_SYS_OBJECT_ID:
        if (ValidateModelInfo(text, type == MT_MODEL_NAME))
        {
            adoptFamPath();
            return;
        }
        if (m_bTransient)
        {
            text = fallback;
            ValidateModelInfo(text, true);
            adoptFamPath();
            return;
        }
        text = m_oPrinter.GetPrinterModelIdFromIniFile();
        ValidateModelInfo(text, true);
        m_csProductUniqueId = storedId;
        return;
    case MT_STORED_MODEL_ID:
        text = m_bTransient ? fallback : m_oPrinter.GetPrinterModelIdFromIniFile();
        if (text.IsBlank())
            return;
        ValidateModelInfo(text, true);
        m_csProductUniqueId = storedId;
        return;
    case MT_STORED_PRODUCT_ID:
        m_csProductUniqueId = storedId;
        return;
    case MT_MODEL_NAME_ONLY:
    case MT_SYS_OBJECT_ID_ONLY:
        if (!text.IsEmpty() && ValidateModelInfo(text, type == MT_MODEL_NAME_ONLY))
            adoptFamPath();
        return;
    case MT_USB_PRODUCT_ID:
        if (ValidateUsbProductId(text))
            adoptFamPath();
        return;
    default:
        return;
    }
}

void ProductData::VisitRecords(const std::function<bool(const MappingData&)>& visit, bool loadForTransient)
{
    if (!m_bTransient || loadForTransient)
        UpdateCachedMapData(false);
    const CVString owner = OwnerName();
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    for (const MappingData& record : m_oProductMappings[owner])
    {
        if (visit(record))
            return;
    }
}

std::optional<MappingData> ProductData::FindRecord(const std::function<bool(const MappingData&)>& test)
{
    std::optional<MappingData> found;
    VisitRecords([&](const MappingData& record) {
        if (test(record))
            found = record;
        return found.has_value();
    });
    return found;
}

bool ProductData::ValidateModelInfo(CVString& text, bool byModelName)
{
    VisitRecords([&](const MappingData& record) {
        if (byModelName ? record.MatchesModel(text) : record.MatchesSysObjectId(text))
        {
            m_oCurrentRecord = record;
            m_bValidated = true;
        }
        // An earlier validation also ends the search, after the first record.
        return m_bValidated;
    });
    return m_bValidated;
}

bool ProductData::ValidateUsbProductId(CVString& usbId)
{
    if (usbId.IsEmpty())
        return m_bValidated;
    VisitRecords([&](const MappingData& record) {
        if (record.GetData(product::kszUsbProductIdKey) != usbId)
            return false;
        m_oCurrentRecord = record;
        m_bValidated = true;
        return true;
    });
    return m_bValidated;
}
