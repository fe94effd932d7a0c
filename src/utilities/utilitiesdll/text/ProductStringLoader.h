#pragma once

#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <map>

class ProductData;
namespace productstrings
{
struct ProductLists;
}

// The texts that the user interface shows for the features and option values of the data model, for one product.
// Texts come from the calling thread's language module (TextResourceLoader), so an unbound thread gets empty ones; a
// feature or value without a text gives the empty text too. A text that the caller sets wins over every rule.
class Q4UTIL_API ProductStringLoader
{
public:
    // The product facts that choose a text. Each is asked anew on every call, and only when a rule needs it.
    class ProductFacts
    {
    public:
        virtual ~ProductFacts() = default;
        // 5001 when there is no product.
        virtual DataModelIds::tagValueEnum ControllerFamily() const = 0;
        // Compared exactly.
        virtual CVString ProductUniqueId() const = 0;
        // The "VBDS_SUPPORT" entry of the product information.
        virtual CVString BdsSupport() const = 0;
        // 0 when unknown.
        virtual double PlatformVersion() const = 0;
        virtual bool IsVcptSupported() const = 0;
    };

    // The product data must outlive the loader.
    explicit ProductStringLoader(ProductData& productData);
    ProductStringLoader(const ProductStringLoader& other);
    ~ProductStringLoader();

    // The product data, or null while it is not initialised.
    ProductData* GetProductDataPointer();
    // The text of that id in the calling thread's language module.
    CVString LoadStringW(unsigned int id);
    // Only the first text set for a value counts.
    void SetStringForValue(DataModelIds::tagValueEnum value, CVString text);
    // The display text of a feature, or of a value for this product; a text set for the value wins. The product's
    // facts are read anew on each call, and what the product data throws passes.
    CVString GetStringForFeature(DataModelIds::tagFeatureEnum feature);
    CVString GetStringForValue(DataModelIds::tagValueEnum value);

protected:
    // The rules for the product that the facts describe, with those product lists; no text set by a caller counts.
    static CVString StringForFeature(DataModelIds::tagFeatureEnum feature, const ProductFacts& facts,
                                     const productstrings::ProductLists& lists);
    static CVString StringForValue(DataModelIds::tagValueEnum value, const ProductFacts& facts,
                                   const productstrings::ProductLists& lists);

private:
    // Text 4491 with the feeder's and the tray's numbers.
    static CVString GetFeederTrayString(unsigned int feeder, unsigned int tray);

    ProductData& m_oProductData;
    std::map<DataModelIds::tagValueEnum, CVString> m_oStringsForValues;
};
