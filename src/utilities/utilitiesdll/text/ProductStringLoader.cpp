// A product's texts: what the caller sets, and the texts by id.

#include "utilities/utilitiesdll/text/ProductStringLoader.h"

#include "utilities/utilitiesdll/text/internal/ProductStringTables.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

ProductStringLoader::ProductStringLoader(ProductData& productData) : m_oProductData(productData) {}

ProductStringLoader::ProductStringLoader(const ProductStringLoader& other) = default;

ProductStringLoader::~ProductStringLoader() = default;

CVString ProductStringLoader::LoadStringW(unsigned int id)
{
    return TextResourceLoader::LoadStringW(id);
}

void ProductStringLoader::SetStringForValue(DataModelIds::tagValueEnum value, CVString text)
{
    m_oStringsForValues.emplace(value, std::move(text));
}

CVString ProductStringLoader::GetFeederTrayString(unsigned int feeder, unsigned int tray)
{
    CVString text;
    text.Format(TextResourceLoader::LoadStringW(productstrings::kuFeederTrayFormatTextId), feeder, tray);
    return text;
}
