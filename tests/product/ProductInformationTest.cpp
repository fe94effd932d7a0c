#include "environment/product/ProductData.h"

#include "ProductFixture.h"

namespace
{

constexpr char kszModels[] = "Model: Full\n"
                             "FAMPATH: FU01\n"
                             "PDL: pdl.xml\n"
                             "HALFTONES: sub\\h.xml\n"
                             "VCAP: ok\\..x\\v.xml\n"
                             "PRODUCTNAME: Full Printer\n"
                             "RATEDSPEED: 45\n"
                             "PLATFORMVERSION: 2.5\n"
                             "COMPANYNAME: QZ\n"
                             "CONTROLLERFAMILY: G\n"
                             "COLORCAPABLE: Color\n"
                             "PRINTERLANG: PCL6,PScript,PCL5\n"
                             "DEVICEFONTS: no\n"
                             "LANFAX: Yes\n"
                             "SEFPRODUCT: yes\n"
                             "SUPPORTSPRODUCTIONFINISHER: YES\n"
                             "DRIVERCOLLATION: YES\n"
                             "ACCOUNTINGPROMPTS: color,vsa,Fax\n"
                             "CUSTOMHALFTONING: color\n"
                             "VCPT_SUPPORT: 1.5\n"
                             "PCL6LANGLEVELLOW: 2.0\n"
                             "Model: Bare\n"
                             "FAMPATH: BA01\n"
                             "Model: Odd\n"
                             "FAMPATH: OD01\n"
                             "CONTROLLERFAMILY: Q\n"
                             "COMPANYNAME: XYZ\n"
                             "COLORCAPABLE: Monochrome\n"
                             "ALLOWCOLORCHANGEONDOC: yes\n"
                             "ACCOUNTINGPROMPTS: no, but vsa\n"
                             "ALLOWMEDIATYPEINTRAYS: Yes\n"
                             "PLATFORMVERSION: 12345678901234567890\n"
                             "SEFPRODUCT: YES\n"
                             "MARG: ..\\escape.xml\n"
                             "PMM: C:\\absolute.xml\n"
                             "HLK: \\rooted.xml\n"
                             "PSCOUT: a\\.. \\b.xml\n"
                             "XMLCONSTRAINT: x/../../y.xml\n"
                             "Model: Alt\n"
                             "CONTROLLERFAMILY: Q\n"
                             "CONTROLLERFAMILY_ALT: D\n"
                             "PRINTERLANG: pcl5\n"
                             "CUSTOMHALFTONING: Monochrome\n"
                             "Model: Universal\n"
                             "FAMPATH: TAPO\n"
                             "CONTROLLERFAMILY: G\n"
                             "PLATFORMVERSION: 1234567890.12345678\n";

struct ProductInformation : testing::Test
{
    void SetUp() override
    {
        product.Write(L"models.map", kszModels);
        product.Publish();
    }
    ProductData Model(const wchar_t* name) const { return product.Identify(name); }

    InstalledProduct product;
};

} // namespace

TEST_F(ProductInformation, PathsStayInTheDcpFolder)
{
    struct Case
    {
        const wchar_t* model;
        ProductData::InfoType type;
        const wchar_t* relativePath; // null: no path
    };
    const Case cases[] = {
        {L"Full", ProductData::IT_PDL, L"pdl.xml"},
        {L"Full", ProductData::IT_HALFTONES, L"sub\\h.xml"},
        {L"Full", ProductData::IT_VCAP, L"ok\\..x\\v.xml"},
        {L"Full", ProductData::IT_FAMPATH, L"FU01"},
        {L"Full", ProductData::IT_COLOR_CAPABLE, nullptr},
        {L"Full", static_cast<ProductData::InfoType>(48), nullptr},
        {L"Bare", ProductData::IT_PDL, nullptr},
        {L"Odd", ProductData::IT_MARG, nullptr},
        {L"Odd", ProductData::IT_PMM, nullptr},
        {L"Odd", ProductData::IT_HLK, nullptr},
        {L"Odd", ProductData::IT_PSCOUT, nullptr},
        {L"Odd", ProductData::IT_XML_CONSTRAINT, nullptr},
    };
    for (const Case& test : cases)
    {
        ProductData data = Model(test.model);
        CVString path = L"untouched";
        EXPECT_EQ(data.GetPath(test.type, path), test.relativePath != nullptr) << test.model << " " << test.type;
        EXPECT_EQ(path, test.relativePath ? product.DcpFolder() + L'\\' + test.relativePath : L"untouched");
    }
    ProductData full = Model(L"Full");
    CVString path;
    EXPECT_TRUE(full.GetPath(CVString(L"PRODUCTNAME"), path));
    EXPECT_EQ(path, product.DcpFolder() + L"\\Full Printer");
}

TEST_F(ProductInformation, ValuesByNumberAndByKey)
{
    ProductData nothing;
    CVString value = L"untouched";
    EXPECT_TRUE(nothing.GetInfo(ProductData::IT_MODEL_NAME, value));
    EXPECT_EQ(value, L"");

    ProductData full = Model(L"Full");
    EXPECT_TRUE(full.GetInfo(ProductData::IT_MODEL_NAME, value));
    EXPECT_EQ(value, L"Full");
    EXPECT_TRUE(full.GetInfo(ProductData::IT_PRODUCT_UNIQUE_ID, value));
    EXPECT_EQ(value, L"FU01");
    EXPECT_TRUE(full.GetInfo(ProductData::IT_FAMPATH, value));
    EXPECT_EQ(value, L"FU01");
    EXPECT_FALSE(full.GetInfo(ProductData::IT_TONER_TYPE, value));
    EXPECT_EQ(value, L"");
    value = L"untouched";
    EXPECT_FALSE(full.GetInfo(ProductData::IT_UNUSED, value));
    EXPECT_FALSE(full.GetInfo(ProductData::IT_PDL, value));
    EXPECT_EQ(value, L"untouched");
    EXPECT_EQ(full.GetInfo(CVString(L"RATEDSPEED")), L"45");
    EXPECT_EQ(full.GetInfo(CVString(L"NOSUCHKEY")), L"");

    EXPECT_EQ(full.GetUserFriendlyProductName(), L"Full Printer");
    EXPECT_EQ(full.GetRatedSpeed(), 45);
    EXPECT_EQ(full.GetPlatformVersion(), 2.5);
    EXPECT_EQ(full.GetCompanyName(), DataModelIds::VE_COMPANY_QZ);
    EXPECT_EQ(full.GetControllerFamily(), DataModelIds::VE_CONTROLLER_FAMILY_G);
    EXPECT_EQ(full.GetSupportedPDLS(), 0x2C0u);
    EXPECT_TRUE(full.IsVCPTSupported());
    EXPECT_TRUE(full.IsAcceptableMinimumVCPTLevel(1.5));
    EXPECT_FALSE(full.IsAcceptableMinimumVCPTLevel(1.6));

    ProductData bare = Model(L"Bare");
    EXPECT_EQ(bare.GetUserFriendlyProductName(), L"");
    EXPECT_EQ(bare.GetRatedSpeed(), 0);
    EXPECT_EQ(bare.GetPlatformVersion(), 0);
    EXPECT_EQ(bare.GetCompanyName(), DataModelIds::VE_NO_VALUE);
    EXPECT_EQ(bare.GetControllerFamily(), DataModelIds::VE_NO_VALUE);
    EXPECT_EQ(bare.GetSupportedPDLS(), 0u);
    EXPECT_FALSE(bare.IsAcceptableMinimumVCPTLevel(0));

    ProductData odd = Model(L"Odd");
    EXPECT_EQ(odd.GetPlatformVersion(), 0) << "twenty characters do not fit";
    EXPECT_DOUBLE_EQ(Model(L"Universal").GetPlatformVersion(), 1234567890.12345678);
    EXPECT_EQ(odd.GetCompanyName(), DataModelIds::VE_COMPANY_VC);
    EXPECT_EQ(odd.GetControllerFamily(), DataModelIds::VE_CONTROLLER_FAMILY_Y);
    EXPECT_EQ(Model(L"Alt").GetControllerFamily(), DataModelIds::VE_CONTROLLER_FAMILY_D);

    for (const auto& [code, family] : std::vector<std::pair<const wchar_t*, DataModelIds::tagValueEnum>>{
             {L"M", DataModelIds::VE_CONTROLLER_FAMILY_M},
             {L"E", DataModelIds::VE_CONTROLLER_FAMILY_E},
             {L"D", DataModelIds::VE_CONTROLLER_FAMILY_D},
             {L"G", DataModelIds::VE_CONTROLLER_FAMILY_G},
             {L"Y", DataModelIds::VE_CONTROLLER_FAMILY_Y},
             {L"N", DataModelIds::VE_CONTROLLER_FAMILY_N},
             {L"g", DataModelIds::VE_NO_VALUE},
             {L"GG", DataModelIds::VE_NO_VALUE},
         })
        EXPECT_EQ(ProductData::GetControllerFamilyValue(code), family) << code;

    for (const auto& [text, type] : std::vector<std::pair<const wchar_t*, ProductData::PrintVcptAttributesEnum>>{
             {L"Full-Support", ProductData::PVA_FULL_SUPPORT},
             {L"inserts-exceptions", ProductData::PVA_INSERTS_EXCEPTIONS},
             {L"covers-inserts-exceptions", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS},
             {L"covers-inserts-exceptions-jobordercount", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS_JOBORDERCOUNT},
             {L"INSERTS-EXCEPTIONS-JOBORDERCOUNT", ProductData::PVA_INSERTS_EXCEPTIONS_JOBORDERCOUNT},
             {L"covers-inserts-exceptions-cac", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS_CAC},
             {L"full", ProductData::PVA_NONE},
         })
        EXPECT_EQ(ProductData::GetPrintVcptAttributesType(text), type) << text;
}

TEST_F(ProductInformation, FlagsReadTheirKeysEachInItsOwnWay)
{
    struct Flag
    {
        const char* name;
        bool (ProductData::*answer)();
        bool full;
        bool bare;
        bool odd;
    };
    const Flag flags[] = {
        {"SupportsDeviceFonts", &ProductData::SupportsDeviceFonts, false, true, true},
        {"SupportsSmartUsbPrinting", &ProductData::SupportsSmartUsbPrinting, true, true, true},
        {"IsFaxCapable", &ProductData::IsFaxCapable, true, false, false},
        {"DoesPCLSupport4MMMargins", &ProductData::DoesPCLSupport4MMMargins, false, false, false},
        {"IsSEFOnlyProduct", &ProductData::IsSEFOnlyProduct, false, false, true},
        {"GetFinisherType", &ProductData::GetFinisherType, true, false, false},
        {"IsDriverCollationSupported", &ProductData::IsDriverCollationSupported, true, false, false},
        {"IsColorCapable", &ProductData::IsColorCapable, true, false, false},
        {"AllowColorChangeOnDoc", &ProductData::AllowColorChangeOnDoc, true, false, false},
        {"IsMediaTypeInTraysAllowed", &ProductData::IsMediaTypeInTraysAllowed, true, false, true},
        {"DoesDriverSupportPCL5CustomHalftoning", &ProductData::DoesDriverSupportPCL5CustomHalftoning, true, false,
         false},
        {"IsFaxAccountingPromptAllowed", &ProductData::IsFaxAccountingPromptAllowed, true, false, false},
        {"IsColorAccountingPromptAllowed", &ProductData::IsColorAccountingPromptAllowed, true, false, false},
        {"IsVSACode9Allowed", &ProductData::IsVSACode9Allowed, true, false, false},
        {"IsVNACode9Allowed", &ProductData::IsVNACode9Allowed, false, false, false},
        {"IsCode9Allowed", &ProductData::IsCode9Allowed, false, false, false},
        {"IsAnyCode9Allowed", &ProductData::IsAnyCode9Allowed, true, false, false},
    };
    ProductData full = Model(L"Full");
    ProductData bare = Model(L"Bare");
    ProductData odd = Model(L"Odd");
    for (const Flag& flag : flags)
    {
        EXPECT_EQ((full.*flag.answer)(), flag.full) << flag.name;
        EXPECT_EQ((bare.*flag.answer)(), flag.bare) << flag.name;
        EXPECT_EQ((odd.*flag.answer)(), flag.odd) << flag.name;
    }
    // A monochrome PCL 5 model offers the halftones that are named for monochrome; the edition for every model may
    // change colour on a document.
    EXPECT_TRUE(Model(L"Alt").DoesDriverSupportPCL5CustomHalftoning());
    EXPECT_TRUE(Model(L"Universal").AllowColorChangeOnDoc());
}

TEST_F(ProductInformation, FinishingValuesOnlyEverSetFlags)
{
    struct Case
    {
        const wchar_t* model;
        std::vector<DataModelIds::tagValueEnum> values;
        std::array<bool, 6> flags;
    };
    const auto values = [](std::initializer_list<int> numbers) {
        std::vector<DataModelIds::tagValueEnum> list;
        for (const int number : numbers)
            list.push_back(static_cast<DataModelIds::tagValueEnum>(number));
        return list;
    };
    const Case cases[] = {
        {L"Full", values({6252, 6300}), {true, false, false, false, false, false}},
        {L"Full", values({6253, 6277, 6280, 6287, 6290, 6251}), {}},
        {L"Full", values({6254}), {false, true, true, false, false, false}},
        {L"Full", values({6256}), {true, false, true, false, false, false}},
        {L"Universal", values({6256, 6268}), {false, false, true, false, false, false}},
        {L"Bare", values({6297, 6268}), {true, false, true, false, false, false}},
        {L"Full", values({6266}), {false, true, false, false, false, false}},
        {L"Full", values({6299}), {false, true, false, false, true, false}},
        {L"Full", values({6274}), {false, false, false, true, false, false}},
        {L"Full", values({6276, 6283}), {false, false, false, false, false, true}},
    };
    for (const Case& test : cases)
    {
        ProductData data = Model(test.model);
        std::array<bool, 6> flags{};
        data.DetermineFinishingCapabilities(test.values, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
        EXPECT_EQ(flags, test.flags) << test.model << " " << test.values.front();
    }
    ProductData full = Model(L"Full");
    std::array<bool, 6> flags{true, true, true, true, true, true};
    full.DetermineFinishingCapabilities(values({6252}), flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    EXPECT_EQ(flags, (std::array<bool, 6>{true, true, true, true, true, true}));
}

TEST_F(ProductInformation, CopiesSomeValuesToThePrintersData)
{
    Model(L"Full").UpdateRegistryWithProductDataValues();
    const TestPrinter& printer = product.Installed();
    DWORD type = 0;
    EXPECT_EQ(printer.Data(L"vColor", TestPrinter::kszDriverData, &type),
              ByteBuffer(CVString(L"Color")).appendNullChar());
    EXPECT_EQ(type, DWORD{REG_SZ});
    EXPECT_EQ(printer.Data(L"VPCL6LangLevelLow"), ByteBuffer(CVString(L"2.0")).appendNullChar());
    EXPECT_EQ(printer.Data(L"VPCL6LangLevelHigh"), std::nullopt);
    EXPECT_EQ(printer.Data(L"vUPDCurrentModel"), ByteBuffer(CVString(L"Full")).appendNullChar());
}

TEST(ProductInformationByDriver, MediaTypesInTraysFollowTheDriversLanguage)
{
    const IsolatedSpooler spooler;
    for (const auto& [language, allowed] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"hpgl2", true}, {L"pclxl", false}, {L"postscript", false}, {L"", true}})
    {
        const InstalledProduct product;
        if (*language)
            product.Installed().SetText(L"vPDL", language);
        product.Write(L"models.map", "Model: Trays\nALLOWMEDIATYPEINTRAYS: PCL5, PDF\n");
        product.Publish();
        EXPECT_EQ(product.Identify(L"Trays").IsMediaTypeInTraysAllowed(), allowed) << language;
    }
}
