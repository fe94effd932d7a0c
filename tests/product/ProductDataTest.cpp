/*
 * Identifies printer models from names, object ids, USB ids and stored values, and checks the
 * product id and model name that ProductData reports. PublishedProduct supplies an installed
 * printer with two map files and a stored model id, which answers where a hint finds nothing in
 * the maps. The remaining tests cover identification without the map file, printers with unusable
 * ids or no handle at all, and which copy owns the printer handle.
 */
#include "environment/product/ProductData.h"

#include "ProductFixture.h"
#include "support/ChildProcess.h"

namespace
{

// Successive Model lines share the fields that follow them: Alpha 5 has no FAMPATH of its own and
// is still identified as AL05, like Alpha 5 Plus. Object ids stand after the name, separated by
// commas with or without spaces, and the list may be empty, as for Gamma.
constexpr char kszModels[] = "comment; the models of the test\n"
                             "Model: Alpha 5, 1.2.3.4.5\n"
                             "Model: Alpha 5 Plus, 1.2.3.4.6 , 1.3.6.1.4.1.99\n"
                             "FAMPATH: AL05\n"
                             "USB_PRODUCT_ID: 0x1234\n"
                             "Model: Gamma,\n"
                             "FAMPATH: GA01\n";
// Ends its lines with CR LF where the other map has LF alone; both have to be read.
constexpr char kszMoreModels[] = "Model: Beta 7\r\nFAMPATH: BE07\r\n";

// Two map files, one of them in a sub-folder, published as "VProductData".
struct PublishedProduct : InstalledProduct
{
    PublishedProduct()
    {
        Installed().SetText(L"vModelId", L"Beta 7");
        Write(L"models.map", kszModels);
        Write(L"more\\beta.map", kszMoreModels);
        Publish();
    }
};

CHILD_ROUTINE(IdentifyFromTheStoredValue)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(::OpenPrinterW(const_cast<wchar_t*>(arguments[0].GetLpcwstr()), &printer, nullptr));
    const ProductData product(printer, L"Alpha 5 Plus", ProductData::MT_MODEL_NAME_ONLY, {});
    EXPECT_TRUE(product.IsValidated());
    EXPECT_EQ(product.GetPrinterProductUniqueId(), L"AL05");
    ProductData bySysObjectId(printer, L"1.2.3.4.5.1", ProductData::MT_SYS_OBJECT_ID_ONLY, {});
    EXPECT_EQ(bySysObjectId.GetModelName(), L"Alpha 5");
    ::ClosePrinter(printer);
}

} // namespace

TEST(ProductData, IdentifiesTheModelByEachKindOfHint)
{
    const PublishedProduct product;
    struct Case
    {
        ProductData::_ModelType type;
        const wchar_t* model;
        bool validated;
        const wchar_t* productId;
        const wchar_t* modelName;
    };
    // The types ending in _ONLY fail where MT_MODEL_NAME and MT_SYS_OBJECT_ID go on to the stored
    // model id. That way gives the printer's own product id, AB12, while Beta 7 looked up in the
    // map gives BE07. Object ids match by whole components from the left: 1.2.3.4.5.7 belongs to
    // 1.2.3.4.5, but 1.2.3.4.50 does not.
    const Case cases[] = {
        {ProductData::MT_MODEL_NAME, L"Vorla Alpha 5", true, L"AL05", L"Alpha 5"},
        {ProductData::MT_MODEL_NAME, L"Alpha  5", true, L"AB12", L"Beta 7"}, // the stored model id answers
        {ProductData::MT_SYS_OBJECT_ID, L"1.2.3.4.5.7", true, L"AL05", L"Alpha 5"},
        {ProductData::MT_SYS_OBJECT_ID, L"1.3.6.1.4.1.99.2", true, L"AL05", L"Alpha 5 Plus"},
        {ProductData::MT_SYS_OBJECT_ID, L"1.2.3.4.50", true, L"AB12", L"Beta 7"},
        // Records stand in the order of their headers, and ' ' comes before ','.
        {ProductData::MT_USB_PRODUCT_ID, L"0x1234", true, L"AL05", L"Alpha 5 Plus"},
        {ProductData::MT_USB_PRODUCT_ID, L"", false, L"", L""},
        {ProductData::MT_USB_PRODUCT_ID, L"0x12345", false, L"", L""},
        {ProductData::MT_SYS_OBJECT_ID_ONLY, L".1.2", false, L"", L""},
        {ProductData::MT_SYS_OBJECT_ID_ONLY, L"1.2.3.4.6", true, L"AL05", L"Alpha 5 Plus"},
        {ProductData::MT_MODEL_NAME_ONLY, L"Beta 7", true, L"BE07", L"Beta 7"},
        {ProductData::MT_MODEL_NAME_ONLY, L"Delta", false, L"", L""},
        {ProductData::MT_MODEL_NAME_ONLY, L"", false, L"", L""},
        {ProductData::MT_PRODUCT_UNIQUE_ID, L"ZZ99", true, L"ZZ99", L""},
        {ProductData::MT_NONE, L"Alpha 5", false, L"", L""},
        {ProductData::MT_STORED_MODEL_ID, L"ignored", true, L"AB12", L"Beta 7"},
        {ProductData::MT_STORED_PRODUCT_ID, L"Alpha 5", false, L"AB12", L""},
        {static_cast<ProductData::_ModelType>(9), L"Alpha 5", false, L"", L""},
    };
    for (const Case& test : cases)
    {
        ProductData data;
        EXPECT_EQ(data.Initialize(product.Handle(), test.model, test.type, L"unused"), test.validated)
            << test.type << " " << test.model;
        // Also true after a failed identification, so IsValidated is the one to ask for success.
        EXPECT_TRUE(data.IsInitialized());
        EXPECT_EQ(data.IsValidated(), test.validated);
        EXPECT_EQ(data.GetPrinterProductUniqueId(), test.productId) << test.type << " " << test.model;
        EXPECT_EQ(data.GetModelName(), test.modelName) << test.type << " " << test.model;
        EXPECT_TRUE(data.GetIsPrinterLocal());
    }
}

TEST(ProductData, AnotherProcessIdentifiesTheModelFromThePrinterDataAlone)
{
    const PublishedProduct product;
    ::DeleteFileW(product.DcpFolder() + L"\\models.map");
    // Both models that the child asks for stood in the deleted models.map, so no map file can
    // answer for them.
    RunInChild(IdentifyFromTheStoredValue, {.arguments = {product.Installed().Name()}});
}

TEST(ProductData, APrinterWithoutAUsableProductIdIdentifiesNothing)
{
    for (const wchar_t* productId : {L"", L"a\\b", L"x/y", L"c:d"})
    {
        const TestPrinter printer;
        if (*productId)
            printer.SetText(L"vProdUID", productId);
        // This hint succeeds on a printer with a usable product id, so the failure here is due to
        // the stored value. A separator or colon in it would change the meaning of a path built
        // from it.
        ProductData data(printer.Handle(), L"ZZ99", ProductData::MT_PRODUCT_UNIQUE_ID, {});
        EXPECT_TRUE(data.IsInitialized());
        EXPECT_FALSE(data.IsValidated()) << productId;
        CVString path;
        EXPECT_FALSE(data.GetPath(ProductData::IT_PDL, path)) << productId;
        EXPECT_EQ(data.GetPrinterProductUniqueId(), L"");
    }
}

TEST(ProductData, AnObjectWithoutAPrinterIsTransientAndTriesTheFallback)
{
    ProductData data(nullptr, L"Alpha 5", ProductData::MT_MODEL_NAME, L"Beta 7");
    EXPECT_FALSE(data.IsValidated());
    EXPECT_TRUE(data.GetIsPrinterLocal());
    // A null handle is reported as INVALID_HANDLE_VALUE, so callers have one value to compare
    // with.
    EXPECT_EQ(data.GetAssociatedPrinterHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.GetPrinterName(), L"");
    EXPECT_EQ(data.GetPrinterProductUniqueId(), L"");

    // Its product key is "q4QN", so a path type still gets as far as the record.
    EXPECT_TRUE(data.Initialize(INVALID_HANDLE_VALUE, L"ZZ99", ProductData::MT_PRODUCT_UNIQUE_ID, {}));
    EXPECT_EQ(data.GetPrinterProductUniqueId(), L"ZZ99");
}

TEST(ProductData, CopiesShareTheHandleUnlessToldToOpenTheirOwn)
{
    const PublishedProduct product;
    const ProductData original = product.Identify(L"Alpha 5");
    {
        // The two copies end with this block; the check after it uses the original's handle to see
        // that they did not close it.
        ProductData copy;
        copy = original;
        EXPECT_EQ(copy.GetAssociatedPrinterHandle(), product.Handle());
        EXPECT_EQ(copy.GetModelName(), L"Alpha 5");
        EXPECT_TRUE(copy.IsValidated());
        const ProductData constructed(copy);
        EXPECT_EQ(constructed.GetPrinterProductUniqueId(), L"AL05");
    }
    EXPECT_EQ(original.GetPrinterName(), product.Installed().Name()) << "a copy closed the caller's handle";

    ProductData reopened;
    reopened.CopyFromAnother(original, true, true);
    const HANDLE own = reopened.GetAssociatedPrinterHandle();
    EXPECT_NE(own, product.Handle());
    // Through this reference the object is copied onto itself, by assignment and by
    // CopyFromAnother. Closing the old handle before taking the source's would leave it with a
    // closed one.
    const ProductData& same = reopened;
    reopened = same;
    reopened.CopyFromAnother(same, true, false);
    EXPECT_EQ(reopened.GetAssociatedPrinterHandle(), own);
    EXPECT_EQ(reopened.GetPrinterName(), product.Installed().Name()) << "a copy from itself closed its handle";

    // Without a valid handle in the source, the handle stays.
    reopened.CopyFromAnother(ProductData(), false, false);
    // The empty source clears the identification but not the handle, so the two are not replaced
    // together.
    EXPECT_EQ(reopened.GetAssociatedPrinterHandle(), own);
    EXPECT_FALSE(reopened.IsInitialized());
}
