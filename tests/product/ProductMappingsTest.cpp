#include "environment/product/ProductData.h"

#include "ProductFixture.h"
#include "support/Sweep.h"
#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

using testing::ElementsAre;
using testing::Pair;
using Records = std::map<CVString, CVString>;

namespace
{

ByteBuffer Compressed(const ByteBuffer& block)
{
    ByteBuffer value;
    CabCompressedBuffer::CompressBuffer(block.data(), static_cast<unsigned long>(block.size()), value);
    return value;
}

} // namespace

TEST(ProductMappings, ReadsTheRecordsOfAMapFile)
{
    struct Case
    {
        const char* file;
        Records records;
    };
    const Case cases[] = {
        {"Model: Alpha 5, 1.2.3.4.5\nPDL: a.xml\nFAMPATH: AB12\n",
         {{L"Alpha 5, 1.2.3.4.5", L"PDL=a.xml;FAMPATH=AB12;"}}},
        {"Model: A\nModel: B\nX: 1\n", {{L"A", L"X=1;"}, {L"B", L"X=1;"}}},
        {"Model: A\nX: 1\nModel: ALL_MODELS\nY: 2\n", {{L"A", L"X=1;Y=2;"}}},
        {"Model: ALL_MODELS\nY: 2\nModel: B\nZ: 3\n", {{L"B", L"Z=3;"}}},
        {"Model: A\nX: 1\nModel: B\nModel: ALL_MODELS\nModel: C\nY: 2\n",
         {{L"A", L"X=1;Y=2;"}, {L"B", L"Y=2;Y=2;"}, {L"C", L"Y=2;"}}},
        {"Model: A\nX: 1\nModel: A\nY: 2\n", {{L"A", L"X=1;Y=2;"}}},
        // A malformed line ends the file, keeping what came before it.
        {"Model: A\nX: 1\nPDL a.xml\nY: 2\n", {{L"A", L"X=1;"}}},
        {"Model: A\nX:\nY: 2\n", {{L"A", L""}}},
        {"Model: A\nX: 1\n : 2\nModel: B\n", {{L"A", L"X=1;"}}},
        {"Orphan: 1\nModel: A\nX: 1\n", {{L"A", L"X=1;"}}},
        {"comment; x: y\n\n  \nModel: A\ncomment;\nX: 1\n", {{L"A", L"X=1;"}}},
        {"Model: A\nX: 1\ncomment; x", {{L"A", L"X=1;"}}},
        {"Model: A\nX: 1\ncomment; last: line", {{L"A", L"X=1;comment; last=line;"}}},
        {"Model: A\r\nX : 1 \r\n\r\nY:\t2\r\n", {{L"A", L"X=1;Y=2;"}}},
        {"Model: A\nURL: http://x\n", {{L"A", L"URL=http://x;"}}},
        {"", {}},
    };
    // The library remembers the driver directory of the first spooler.
    const IsolatedSpooler spooler;
    for (const Case& test : cases)
    {
        const InstalledProduct product;
        product.Write(L"test.map", test.file);
        product.Publish();
        EXPECT_EQ(product.StoredRecords(), test.records) << test.file;
    }
}

TEST(ProductMappings, WalksTheTreeForMapFilesAndContentVersions)
{
    const InstalledProduct product;
    product.Write(L"a.map", "Model: A\nX: 1\n");
    product.Write(L"one\\b.mapping", "Model: B\nX: 2\n");
    product.Write(L"one\\two\\c.MAP", "Model: C\nX: 3\n");
    product.Write(L"one\\two\\c.txt", "Model: D\nX: 4\n");
    product.Write(L"one\\DCPVersion.txt", "5.600.1.2\r\n");
    product.Write(L"one\\two\\DCPVersion.txt", "  ");
    MakeFolder(product.DcpFolder() + L"\\three");
    ProductData data(product.Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {});
    EXPECT_TRUE(data.HasProductCabBeenExtracted());
    EXPECT_TRUE(ProductData::HasProductCabBeenExtracted(product.Handle()));
    data.UpdateRegistryMappings({}, true);

    EXPECT_EQ(product.StoredRecords(), (Records{{L"A", L"X=1;"}, {L"B", L"X=2;"}}));
    EXPECT_THAT(data.GetDCPMap(), ElementsAre(Pair(L"one", L"5.600.1.2\r\n"), Pair(L"three", L"5.528.11.1"),
                                              Pair(L"two", L"5.528.11.1")));
    CVString one = L"one";
    EXPECT_EQ(data.GetDCPContentVersion(one), L"5.600.1.2\r\n");
    product.Write(L"..\\outside\\DCPVersion.txt", "9");
    for (CVString outside : {L"..\\outside", L"one\\..\\..\\outside", L"one\\. .\\..\\outside", L"\\one", L"C:one"})
        EXPECT_EQ(data.GetDCPContentVersion(outside), L"") << outside;
    CVString missing = product.DcpFolder() + L"\\three";
    EXPECT_EQ(ProductData::GetDCPContentVersionFromPath(missing), L"");
    EXPECT_EQ(data.GetPublicDCPFolderPath(true), product.DcpFolder());
    EXPECT_EQ(data.GetPublicDCPFolderPath(false) + L"\\V5.0", product.DcpFolder());
    EXPECT_EQ(data.GetPrinterModelProductDataFolder(), product.DcpFolder() + L"\\AB12");
    EXPECT_TRUE(data.Initialize(product.Handle(), L"..\\..", ProductData::MT_PRODUCT_UNIQUE_ID, {}));
    EXPECT_EQ(data.GetPrinterModelProductDataFolder(), L"");
    const CVString perUser = data.GetVorlaAppDataFolderPath();
    EXPECT_EQ(perUser.Right(15), L"\\Vorla\\q4AB12QN") << perUser;
    EXPECT_GT(perUser.GetLength(), 15);

    // A missing folder adds nothing, and an empty entry still writes a block.
    const InstalledProduct empty(L"EMT");
    ProductData nothing(empty.Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {});
    EXPECT_FALSE(nothing.HasProductCabBeenExtracted());
    nothing.UpdateRegistryMappings(empty.DcpFolder() + L"\\none", true);
    EXPECT_EQ(empty.StoredBlock(), Hex("00000000"));
    EXPECT_TRUE(nothing.GetDCPMap().empty());
}

TEST(ProductMappings, TheStoredBlockIsWhatPythonBuilds)
{
    const InstalledProduct product;
    product.Write(L"x.map", "Model: b\nK: 1\nModel: Zed, 1.2\nModel: a\xe9\nMEDIA: A4\nFAMPATH: Q\n");
    product.Write(L"y.map", "Model: B\nX: y\n");
    product.Publish();
    const Records records{
        {L"B", L"X=y;"}, {L"b", L"K=1;"}, {L"Zed, 1.2", L"MEDIA=A4;FAMPATH=Q;"}, {L"a\u00e9", L"MEDIA=A4;FAMPATH=Q;"}};
    EXPECT_EQ(product.StoredBlock(), PythonProductBlock(records));
}

TEST(ProductMappings, ATextTooLongForTheValueLeavesItAlone)
{
    const InstalledProduct product;
    product.Installed().SetData(L"VProductData", Hex("0102"));
    product.Write(L"long.map", "Model: A\nX: " + std::string(33000, 'v') + "\n");
    product.Publish();
    EXPECT_EQ(product.Installed().Data(L"VProductData"), Hex("0102"));

    const InstalledProduct fits(L"FIT");
    fits.Write(L"long.map", "Model: A\nX: " + std::string(32000, 'v') + "\n");
    fits.Publish();
    EXPECT_EQ(fits.StoredRecords()->at(L"A").GetLength(), 32003);
}

TEST(ProductMappings, AShortBlockLeavesThePrinterWithoutRecords)
{
    const InstalledProduct product;
    product.Write(L"a.map", "Model: A\nFAMPATH: AAA\n");
    product.Publish();
    ProductData data = product.Identify(L"A");
    ASSERT_TRUE(data.IsValidated());

    // Two records are promised, one follows: no room is reserved for the count, and nothing half-read stays.
    ByteBuffer block = product.StoredBlock();
    block[0] = 2;
    product.Installed().SetData(L"VProductData", Compressed(block));
    EXPECT_THROW(data.UpdateCachedMapData(true), ExceptionNotEnoughBytesForDesiredDataType);
    product.Installed().DeleteData(L"VProductData");
    CVString model = L"A";
    EXPECT_EQ(data.GetPrinterControllerFromModel(model), DataModelIds::VE_NO_VALUE) << "a record was kept";

    block[0] = 0xFF;
    block[3] = 0x7F;
    product.Installed().SetData(L"VProductData", Compressed(block));
    EXPECT_THROW(data.UpdateCachedMapData(true), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(ProductMappings, LoadingAnyDamagedValueEndsWithRecordsOrALibraryException)
{
    const InstalledProduct product;
    product.Write(L"a.map", "Model: A, 1.2\nFAMPATH: AAA\n");
    product.Publish();
    ProductData data = product.Identify(L"A");
    const auto load = [&](const ByteBuffer& value) {
        product.Installed().SetData(L"VProductData", value);
        data.UpdateCachedMapData(true);
        CVString id = L"1.2.3";
        data.GetModelFromSysObjectId(id);
    };
    const ByteBuffer block = product.StoredBlock();
    Sweep(block, [&](const ByteBuffer& damaged) { load(Compressed(damaged)); });
    Sweep(Compressed(block), load);
}

TEST(ProductMappings, ReadingAnyDamagedMapFileEndsWithRecordsOrALibraryException)
{
    const IsolatedSpooler spooler;
    const InstalledProduct product;
    Sweep(Bytes("Model: Alpha 5, 1.2.3.4.5\nModel: ALL_MODELS\nPDL: a.xml\ncomment; x: y\n\nFAMPATH : AB12 \r\n"),
          kuSlowSweepRandomInputs, [&](const ByteBuffer& file) {
              product.Write(L"test.map", {reinterpret_cast<const char*>(file.data()), file.size()});
              product.Publish();
              product.StoredRecords();
          });
}
