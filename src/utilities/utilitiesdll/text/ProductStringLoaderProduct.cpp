// A product's texts, chosen by the facts of its product data.

#include "environment/product/ProductData.h"
#include "utilities/utilitiesdll/text/internal/ProductStringTables.h"
#include "utilities/utilitiesdll/text/ProductStringLoader.h"

namespace
{

constexpr wchar_t kszBdsSupportKey[] = L"VBDS_SUPPORT";

class ProductDataFacts : public ProductStringLoader::ProductFacts
{
public:
    explicit ProductDataFacts(ProductData& productData) : m_oProductData(productData) {}

    DataModelIds::tagValueEnum ControllerFamily() const override { return m_oProductData.GetControllerFamily(true); }
    CVString ProductUniqueId() const override { return m_oProductData.GetPrinterProductUniqueId(); }
    CVString BdsSupport() const override { return m_oProductData.GetInfo(CVString(kszBdsSupportKey)); }
    double PlatformVersion() const override { return m_oProductData.GetPlatformVersion(); }
    bool IsVcptSupported() const override { return m_oProductData.IsVCPTSupported(); }

private:
    ProductData& m_oProductData;
};

} // namespace

ProductData* ProductStringLoader::GetProductDataPointer()
{
    return m_oProductData.IsInitialized() ? &m_oProductData : nullptr;
}

CVString ProductStringLoader::GetStringForFeature(DataModelIds::tagFeatureEnum feature)
{
    return StringForFeature(feature, ProductDataFacts(m_oProductData), productstrings::kDriverProductLists);
}

CVString ProductStringLoader::GetStringForValue(DataModelIds::tagValueEnum value)
{
    const auto set = m_oStringsForValues.find(value);
    if (set != m_oStringsForValues.end())
        return set->second;
    return StringForValue(value, ProductDataFacts(m_oProductData), productstrings::kDriverProductLists);
}
