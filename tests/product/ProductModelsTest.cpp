#include "environment/product/ProductData.h"

#include "environment/print/PrintDriver.h"
#include "ProductFixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

constexpr char kszModels[] = "Model: Alpha 5, 1.2.3.4.5, 1.9\n"
                             "CONTROLLERFAMILY: G\n"
                             "COLORCAPABLE: COLOR\n"
                             "PRINTERLANG: PCL6, PScript\n"
                             "Model: Beta 7, 1.2.3.4.5.7\n"
                             "CONTROLLERFAMILY: Q\n"
                             "CONTROLLERFAMILY_ALT: M\n"
                             "PRINTERLANG: pcl5\n"
                             "Model: Gamma\n"
                             "COLORCAPABLE: monochrome\n"
                             "Model: Vorla Panora PCL6\n"
                             "PRINTERLANG: PCL6\n"
                             "Model: Zeta, 1.2.3.4.5.7.1\n"
                             "CONTROLLERFAMILY: M\n"
                             "PRINTERLANG: PCL6\n";

struct ProductModels : testing::Test
{
    void SetUp() override
    {
        product.Write(L"models.map", kszModels);
        product.Publish();
    }

    InstalledProduct product;
    ProductData data{product.Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {}};
};

} // namespace

TEST_F(ProductModels, FindModelsBySysObjectId)
{
    struct Case
    {
        const wchar_t* id;
        const wchar_t* model;
        DataModelIds::tagValueEnum family;
        DataModelIds::tagValueEnum colorMode;
        unsigned long long pdls;
    };
    const Case cases[] = {
        {L"1.2.3.4.5.7", L"Alpha 5", DataModelIds::VE_CONTROLLER_FAMILY_G, DataModelIds::VE_COLOR, 0x240},
        {L"1.9.1", L"Alpha 5", DataModelIds::VE_CONTROLLER_FAMILY_G, DataModelIds::VE_COLOR, 0x240},
        {L"1.2.3.4.50", L"", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
        {L"12345", L"", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
        {L"", L"", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
        {L"  ", L"", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
    };
    for (const Case& test : cases)
    {
        CVString id = test.id;
        EXPECT_EQ(data.GetModelFromSysObjectId(id), test.model) << test.id;
        EXPECT_EQ(data.GetPrinterControllerFromSysObjectId(id), test.family) << test.id;
        EXPECT_EQ(data.GetPrinterColorModeSupportedFromSysObjectId(id), test.colorMode) << test.id;
        EXPECT_EQ(data.GetPrinterPDLsSupportedFromSysObjectId(id), test.pdls) << test.id;
    }
    EXPECT_FALSE(data.IsValidated()) << "lookups leave the object's own model alone";
}

TEST_F(ProductModels, FindModelsByName)
{
    struct Case
    {
        const wchar_t* model;
        DataModelIds::tagValueEnum family;
        DataModelIds::tagValueEnum colorMode;
        unsigned long long pdls;
    };
    const Case cases[] = {
        {L"Vorla Alpha 5", DataModelIds::VE_CONTROLLER_FAMILY_G, DataModelIds::VE_COLOR, 0x240},
        {L"Beta 7", DataModelIds::VE_CONTROLLER_FAMILY_M, DataModelIds::VE_MONOCHROME, 0x80},
        {L"Gamma", DataModelIds::VE_CONTROLLER_FAMILY_Y, DataModelIds::VE_MONOCHROME, 0},
        {L"Delta", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
        {L" ", DataModelIds::VE_NO_VALUE, DataModelIds::VE_NO_VALUE, 0},
    };
    for (const Case& test : cases)
    {
        CVString model = test.model;
        EXPECT_EQ(data.GetPrinterControllerFromModel(model), test.family) << test.model;
        EXPECT_EQ(data.GetPrinterColorModeSupportedFromModel(model), test.colorMode) << test.model;
        EXPECT_EQ(data.GetPrinterPDLsSupportedFromModel(model), test.pdls) << test.model;
    }

    std::vector<CVString> ids{L"stale"};
    CVString alpha = L"Alpha 5";
    EXPECT_TRUE(data.GetSysObjectIdsFromModel(alpha, ids));
    EXPECT_THAT(ids, ElementsAre(L"1.2.3.4.5", L"1.9"));
    CVString delta = L"Delta";
    EXPECT_FALSE(data.GetSysObjectIdsFromModel(delta, ids));
    EXPECT_THAT(ids, IsEmpty());
}

TEST_F(ProductModels, ListModelsByFamilyAndLanguage)
{
    std::vector<CVString> models{L"stale"};
    EXPECT_TRUE(data.GetSupportedModelsFromController(DataModelIds::VE_CONTROLLER_FAMILY_M, models));
    EXPECT_THAT(models, ElementsAre(L"Beta 7", L"Zeta"));
    EXPECT_TRUE(data.GetSupportedModelsFromController(DataModelIds::VE_CONTROLLER_FAMILY_Y, models));
    EXPECT_THAT(models, ElementsAre(L"Gamma", L"Vorla Panora PCL6"));
    EXPECT_FALSE(data.GetSupportedModelsFromController(DataModelIds::VE_NO_VALUE, models));
    EXPECT_THAT(models, IsEmpty());
    EXPECT_FALSE(data.GetSupportedModelsFromController(DataModelIds::VE_CONTROLLER_FAMILY_N, models));

    std::set<CVString> installed{L"Older", L"vdrv-walkup 2"};
    data.EnumerateInstalledDriverModels(installed, PrintDriver::kullPdlPclXl);
    EXPECT_THAT(installed, ElementsAre(L"Alpha 5", L"Older", L"Zeta"));
    installed.insert(L"Vorla Panora PCL6");
    data.EnumerateInstalledDriverModels(installed, PrintDriver::kullPdlPclXl | PrintDriver::kullPdlHpgl2);
    EXPECT_THAT(installed, ElementsAre(L"Alpha 5", L"Older", L"Zeta"));
    data.EnumerateInstalledDriverModels(installed, PrintDriver::kullPdlHpgl2);
    EXPECT_THAT(installed, ElementsAre(L"Alpha 5", L"Beta 7", L"Older", L"Zeta"));
}
