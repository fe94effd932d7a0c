#include "utilities/utilitiesdll/text/ProductStringLoader.h"

#include "ProductFixture.h"
#include "support/Texts.h"

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

TEST(ProductStringLoader, ChoosesTextsByTheFactsOfItsProductData)
{
    BindTexts(Texts::Ids);
    const InstalledProduct installed;
    installed.Write(L"models.map", "Model: Alpha 5\nCONTROLLERFAMILY: M\nFAMPATH: AB12\n"
                                   "Model: Beta 7\nCONTROLLERFAMILY: E\nFAMPATH: AB12\n");
    installed.Publish();

    struct Case
    {
        const wchar_t* model;
        int value;
        const wchar_t* text;
    };
    // A family-M product skips the product-group rules; the others of no list are in the group.
    const Case cases[] = {
        {L"Alpha 5", 6859, L"1116"}, {L"Beta 7", 6859, L"3804"}, {L"Alpha 5", 6405, L"1920"},
        {L"Beta 7", 5001, L"1260"},  {L"Beta 7", 10650, L""},    {L"Beta 7", 9456, L"4491"},
    };
    for (const Case& test : cases)
    {
        ProductData product = installed.Identify(test.model);
        ProductStringLoader loader(product);
        EXPECT_EQ(loader.GetStringForValue(tagValueEnum{test.value}), test.text) << test.model << test.value;
        EXPECT_EQ(loader.GetStringForFeature(tagFeatureEnum{46}), L"3555");
        EXPECT_EQ(loader.GetProductDataPointer(), &product);
    }
}

TEST(ProductStringLoader, TheFirstTextSetForAValueWinsOverEveryRule)
{
    BindTexts(Texts::Ids);
    ProductData product;
    ProductStringLoader loader(product);
    loader.SetStringForValue(tagValueEnum{6803}, L"first");
    loader.SetStringForValue(tagValueEnum{6803}, L"second");
    loader.SetStringForValue(tagValueEnum{5001}, L"none set");
    EXPECT_EQ(loader.GetStringForValue(tagValueEnum{6803}), L"first");
    EXPECT_EQ(loader.GetStringForValue(tagValueEnum{5001}), L"none set");

    const ProductStringLoader copy(loader);
    EXPECT_EQ(ProductStringLoader(copy).GetStringForValue(tagValueEnum{6803}), L"first");
}

TEST(ProductStringLoader, HandsOutOnlyInitialisedProductData)
{
    BindTexts(Texts::Ids);
    ProductData product;
    ProductStringLoader loader(product);
    EXPECT_EQ(loader.GetProductDataPointer(), nullptr);
    // Without product data no family rule applies.
    EXPECT_EQ(loader.GetStringForValue(tagValueEnum{6010}), L"3748");
    EXPECT_EQ(loader.GetStringForValue(tagValueEnum{6405}), L"1776");
    EXPECT_EQ(loader.GetStringForValue(tagValueEnum{7899}), L"2829");
    product.Initialize(nullptr, L"no such model", ProductData::MT_MODEL_NAME, {});
    EXPECT_EQ(loader.GetProductDataPointer(), &product);
}
