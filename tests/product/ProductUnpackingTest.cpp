#include "environment/product/ProductData.h"

#include "ProductFixture.h"
#include "support/Cabinets.h"
#include "support/ChildProcess.h"
#include "support/Impersonation.h"
#include "support/ImportSwap.h"

using Records = std::map<CVString, CVString>;

namespace
{

constexpr wchar_t kszProductId[] = L"AB12";

ByteBuffer Text(std::string_view text)
{
    return Bytes(text);
}

// A PostScript printer of the family, whose driver names its product cabinet after the product id.
class FamilyPrinter
{
public:
    FamilyPrinter()
        : m_oPrinter(
              {.driver = {.dataFile = CVString(L"v") + kszProductId + L"abc.ini", .dependentFiles = {L"q4utilQN.dll"}}})
    {
        m_oPrinter.SetText(L"vProdUID", kszProductId);
        m_oPrinter.SetText(L"vPDL", L"PostScript");
    }

    HANDLE Handle() const { return m_oPrinter.Handle(); }
    const TestPrinter& Installed() const { return m_oPrinter; }
    CVString Cabinet() const { return m_oPrinter.Driver().PathOf(CVString(L"q4") + kszProductId + L"QN.cab"); }
    // <driver directory>\3\Vorla\Product Data\Public\DCPs\q4<id>QN
    CVString DcpFolder() const
    {
        return m_oPrinter.Driver().Folder() + L"\\Vorla\\Product Data\\Public\\DCPs\\q4" + kszProductId + L"QN";
    }
    ProductData Product() const { return ProductData(Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {}); }

private:
    TestPrinter m_oPrinter;
};

CVString ColorFolder()
{
    wchar_t system[MAX_PATH] = {};
    EXPECT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    return CVString(system) + L"\\spool\\drivers\\color";
}

// The package of the done-when case: two map files, one of them in a nested cabinet, and a colour profile.
void MakeProductCabinet(const CVString& path, const CVString& profile, const TempFolder& scratch)
{
    MakeCabinet(scratch / L"nested.cab",
                {{L"second.map", Text("Model: Beta 7, 1.3.6.1.4.1.99.2\nFAMPATH: BB07\nUSB_PRODUCT_ID: 0x22\n")}});
    MakeCabinet(path, {
                          {L"V5.0\\alpha\\first.map",
                           Text("Model: Alpha 5, 1.3.6.1.4.1.99.1\nFAMPATH: AA05\nUSB_PRODUCT_ID: 0x11\n")},
                          {L"V5.0\\beta\\nested.cab", ReadBytes(scratch / L"nested.cab")},
                          {L"V5.0\\alpha\\" + profile, Text("profile")},
                      });
}

} // namespace

TEST(ProductUnpacking, IdentifiesTheModelFromTheUnpackedProductCabinet)
{
    const FamilyPrinter printer;
    const TempFolder scratch;
    const CVString profile = UniqueName(L"profile") + L".ICC";
    const CVString colorProfile = ColorFolder() + L'\\' + profile;
    WriteBytes(colorProfile, Text("older"));
    MakeProductCabinet(printer.Cabinet(), profile, scratch);

    // The first lookup unpacks: this is no spooler, so nothing is stored.
    ProductData byName(printer.Handle(), L"Alpha 5", ProductData::MT_MODEL_NAME_ONLY, {});
    EXPECT_TRUE(byName.IsValidated());
    EXPECT_EQ(byName.GetPrinterProductUniqueId(), L"AA05");
    EXPECT_FALSE(printer.Installed().Data(L"VProductData"));

    const CVString folder = printer.DcpFolder() + L"\\V5.0";
    EXPECT_TRUE(Exists(folder + L"\\beta\\second.map"));
    EXPECT_FALSE(Exists(folder + L"\\beta\\nested.cab"));
    EXPECT_FALSE(Exists(folder + L"\\alpha\\" + profile));
    EXPECT_EQ(ReadBytes(colorProfile), Text("profile"));
    RemoveTree(colorProfile);

    ProductData bySysObjectId(printer.Handle(), L"1.3.6.1.4.1.99.2.5", ProductData::MT_SYS_OBJECT_ID_ONLY, {});
    EXPECT_EQ(bySysObjectId.GetModelName(), L"Beta 7");
    ProductData byUsbId(printer.Handle(), L"0x11", ProductData::MT_USB_PRODUCT_ID, {});
    EXPECT_EQ(byUsbId.GetModelName(), L"Alpha 5");
    EXPECT_TRUE(PrintDriver().HasProductCabBeenExtracted(printer.Handle()));
}

TEST(ProductUnpacking, AProfileThatCannotBeMovedLeavesTheSystemsOwn)
{
    const FamilyPrinter printer;
    const TempFolder scratch;
    const CVString profile = UniqueName(L"profile") + L".icc";
    const CVString colorProfile = ColorFolder() + L'\\' + profile;
    WriteBytes(colorProfile, Text("older"));
    MakeProductCabinet(printer.Cabinet(), profile, scratch);
    {
        const auto refused = SWAP_IMPORT(MoveFileExW, [](const wchar_t*, const wchar_t*, DWORD) -> BOOL {
            ::SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        });
        EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, {}, {}, false));
    }
    EXPECT_EQ(ReadBytes(colorProfile), Text("older"));
    EXPECT_TRUE(Exists(printer.DcpFolder() + L"\\V5.0\\alpha\\" + profile));
    RemoveTree(colorProfile);
}

CHILD_ROUTINE(IdentifyFromStoredRecords)
{
    Printer printer(arguments[0], false);
    const ProductData product(printer.GetPrinterHandle(), L"Beta 7", ProductData::MT_MODEL_NAME_ONLY, {});
    EXPECT_EQ(product.GetPrinterProductUniqueId(), L"BB07");
}

TEST(ProductUnpacking, StoresTheRecordsWhenAReasonForcesIt)
{
    const FamilyPrinter printer;
    const TempFolder scratch;
    MakeProductCabinet(printer.Cabinet(), UniqueName(L"profile") + L".icm", scratch);
    EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, {}, {}, false));
    EXPECT_FALSE(printer.Installed().Data(L"VProductData"));

    EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonInitialize, {}, {}, false));
    const Records expected = {{L"Alpha 5, 1.3.6.1.4.1.99.1", L"FAMPATH=AA05;USB_PRODUCT_ID=0x11;"},
                              {L"Beta 7, 1.3.6.1.4.1.99.2", L"FAMPATH=BB07;USB_PRODUCT_ID=0x22;"}};
    EXPECT_EQ(StoredProductBlock(printer.Installed()), PythonProductBlock(expected));

    // Another process finds the records in the printer's data alone.
    RemoveTree(printer.DcpFolder() + L"\\V5.0\\alpha");
    RemoveTree(printer.DcpFolder() + L"\\V5.0\\beta");
    RunInChild(IdentifyFromStoredRecords, {.arguments = {printer.Installed().Name()}});
}

TEST(ProductUnpacking, AFailedExtractionAnswersFalseAndTheLaterStepsRunAllTheSame)
{
    const FamilyPrinter printer;
    const TempFolder scratch;
    const CVString folder = printer.DcpFolder() + L"\\V5.0";
    WriteBytes(folder + L"\\kept.map", Text("Model: Kept 1\nFAMPATH: KK01\n"));
    WriteBytes(folder + L"\\broken\\inner.CaB", Text("not a cabinet"));

    // A missing cabinet, and a nested one that does not unpack, which stays.
    EXPECT_FALSE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, scratch / L"missing.cab", {}, false));
    EXPECT_TRUE(Exists(folder + L"\\broken\\inner.CaB"));
    EXPECT_EQ(StoredProductBlock(printer.Installed()), PythonProductBlock({{L"Kept 1", L"FAMPATH=KK01;"}}));

    // Without a cabinet of its own, the driver's is unpacked; the nested one still fails.
    MakeCabinet(printer.Cabinet(), {{L"V5.0\\more.map", Text("Model: More 2\nFAMPATH: MM02\n")}});
    EXPECT_FALSE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, {}, {}, false));
    RemoveTree(folder + L"\\broken");
    EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, {}, {}, false));
    EXPECT_EQ(ProductData(printer.Handle(), L"More 2", ProductData::MT_MODEL_NAME_ONLY, {}).GetPrinterProductUniqueId(),
              L"MM02");
}

TEST(ProductUnpacking, APrinterOutsideTheFamilyIsNotUnpacked)
{
    const InstalledProduct other;
    const TempFolder scratch;
    MakeCabinet(scratch / L"p.cab", {{L"V5.0\\a.map", Text("Model: A\nFAMPATH: AA01\n")}});
    ProductData product(other.Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {});
    EXPECT_FALSE(product.UnpackProductCabFile(ProductData::kReasonInitialize, {}, {}, false));
    EXPECT_FALSE(Exists(other.DcpFolder()));
    // A named cabinet is unpacked, but the records are not stored.
    EXPECT_FALSE(product.UnpackProductCabFile(ProductData::kReasonInitialize, scratch / L"p.cab", {}, false));
    EXPECT_TRUE(Exists(other.DcpFolder() + L"\\a.map"));
    EXPECT_FALSE(other.Installed().Data(L"VProductData"));
}

TEST(ProductUnpacking, ASecondUnpackReplacesThePrintersRecords)
{
    const FamilyPrinter printer;
    const TempFolder scratch;
    MakeCabinet(scratch / L"first.cab", {{L"V5.0\\old.map", Text("Model: Old 1\nFAMPATH: OO01\n")}});
    MakeCabinet(scratch / L"second.cab", {{L"V5.0\\new.map", Text("Model: New 1\nFAMPATH: NN01\n")},
                                          {L"V5.0\\new2.map", Text("Model: New 1\nFAMPATH: NN02\n")}});
    ProductData product = printer.Product();
    EXPECT_TRUE(product.UnpackProductCabFile(ProductData::kReasonNone, scratch / L"first.cab", {}, false));
    RemoveTree(printer.DcpFolder() + L"\\V5.0\\old.map");
    EXPECT_TRUE(product.UnpackProductCabFile(ProductData::kReasonNone, scratch / L"second.cab", {}, false));

    // Within one walk the first header still wins.
    EXPECT_EQ(StoredProductBlock(printer.Installed()), PythonProductBlock({{L"New 1", L"FAMPATH=NN01;"}}));
    EXPECT_FALSE(ProductData(printer.Handle(), L"Old 1", ProductData::MT_MODEL_NAME_ONLY, {}).IsValidated());

    // A walk that finds nothing keeps what the printer had.
    RemoveTree(printer.DcpFolder() + L"\\V5.0");
    MakeCabinet(scratch / L"empty.cab", {{L"readme.txt", Text("x")}});
    EXPECT_TRUE(product.UnpackProductCabFile(ProductData::kReasonNone, scratch / L"empty.cab", {}, false));
    EXPECT_EQ(StoredProductBlock(printer.Installed()), PythonProductBlock({{L"New 1", L"FAMPATH=NN01;"}}));
}

TEST(ProductUnpacking, AMissingDataFileHasThePackageUnpackedOnceMore)
{
    const FamilyPrinter printer;
    MakeCabinet(printer.Cabinet(), {{L"V5.0\\m.map", Text("Model: Delta 4\nFAMPATH: DD04\nPDL: cmd.xml\n")},
                                    {L"V5.0\\cmd.xml", Text("bytes")}});
    ProductData product(printer.Handle(), L"Delta 4", ProductData::MT_MODEL_NAME_ONLY, {});
    ASSERT_TRUE(product.IsValidated());
    const CVString file = printer.DcpFolder() + L"\\V5.0\\cmd.xml";
    ASSERT_TRUE(::DeleteFileW(file));

    ByteBuffer out;
    EXPECT_TRUE(product.LoadFile(ProductData::IT_PDL, out));
    EXPECT_EQ(out, Text("bytes"));

    // The cabinet no longer holds the file: one more unpack, then the answer is false.
    MakeCabinet(printer.Cabinet(), {{L"V5.0\\m.map", Text("Model: Delta 4\nFAMPATH: DD04\nPDL: cmd.xml\n")}});
    ASSERT_TRUE(::DeleteFileW(file));
    out = Text("kept");
    EXPECT_FALSE(product.LoadFile(ProductData::IT_PDL, out));
    EXPECT_EQ(out, Text("kept"));
    EXPECT_TRUE(Exists(printer.DcpFolder() + L"\\V5.0\\m.map"));
}

TEST(ProductUnpacking, ATransientUnpackServesEveryTransientObject)
{
    const TempFolder scratch;
    MakeCabinet(scratch / L"t.cab",
                {{L"V5.0\\m.map", Text("Model: Gamma 3\nFAMPATH: GG03\n")}, {L"V5.0\\n.cab", Text("left alone")}});
    ProductData product;
    EXPECT_TRUE(product.UnpackProductCabFile(scratch / L"t.cab", scratch / L"out"));
    EXPECT_EQ(product.GetPublicDCPFolderPath(true), scratch / L"out\\V5.0");
    EXPECT_TRUE(Exists(scratch / L"out\\V5.0\\n.cab"));
    EXPECT_EQ(ProductData(nullptr, L"Gamma 3", ProductData::MT_MODEL_NAME, {}).GetPrinterProductUniqueId(), L"GG03");
    EXPECT_FALSE(ProductData().UnpackProductCabFile(scratch / L"missing.cab", scratch / L"other"));
}

TEST(ProductUnpacking, UnpacksTheDtdAndJarCabinets)
{
    const FamilyPrinter printer;
    const CVString dtdCabinet = printer.Installed().Driver().PathOf(L"q4DTDQN.cab");
    const CVString jarCabinet = printer.Installed().Driver().PathOf(L"q4JARQN.cab");
    ProductData product = printer.Product();
    // A driver without them has nothing to unpack.
    EXPECT_TRUE(product.UnpackDtdCabFile(0));
    EXPECT_TRUE(product.UnpackJarCabFile(0));

    WriteBytes(dtdCabinet, Text("broken"));
    WriteBytes(jarCabinet, Text("broken"));
    EXPECT_FALSE(product.UnpackDtdCabFile(0));
    EXPECT_FALSE(product.UnpackJarCabFile(0));

    MakeCabinet(dtdCabinet, {{L"job.dtd", Text("<!ELEMENT job ANY>")}});
    MakeCabinet(jarCabinet, {{L"client.jar", Text("jar")}});
    EXPECT_TRUE(product.UnpackDtdCabFile(0));
    EXPECT_TRUE(product.UnpackJarCabFile(0));
    EXPECT_EQ(ReadBytes(printer.Installed().Driver().PathOf(L"Vorla\\DTDs\\job.dtd")), Text("<!ELEMENT job ANY>"));
    EXPECT_EQ(ReadBytes(printer.Installed().Driver().PathOf(L"client.jar")), Text("jar"));
}

TEST(ProductUnpacking, TheSpoolerStoresTheRecordsAndCanRemoveTheOlderFileValues)
{
    if (RerunAsSpooler())
        return;
    const FamilyPrinter printer;
    MakeCabinet(printer.Cabinet(), {{L"V5.0\\a.map", Text("Model: Delta 4\nFAMPATH: DD04\n")}});
    printer.Installed().SetText(L"PDMap-a.map", L"older");
    printer.Installed().SetText(L"PDMapKept", L"other");
    const auto deletion = SWAP_IMPORT(DeletePrinterDataExW, [&](HANDLE, const wchar_t* key, const wchar_t* value) {
        return printer.Installed().DeleteData(value, key);
    });

    EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonNone, {}, {}, false));
    EXPECT_EQ(StoredProductBlock(printer.Installed()), PythonProductBlock({{L"Delta 4", L"FAMPATH=DD04;"}}));
    EXPECT_TRUE(printer.Installed().Data(L"PDMap-a.map"));

    EXPECT_TRUE(printer.Product().UnpackProductCabFile(ProductData::kReasonReplaceFileValues, {}, {}, false));
    EXPECT_FALSE(printer.Installed().Data(L"PDMap-a.map"));
    EXPECT_TRUE(printer.Installed().Data(L"PDMapKept"));
}

TEST(ProductUnpacking, RecordsTooLongForTheValueLeaveItAsItWas)
{
    const FamilyPrinter printer;
    printer.Installed().SetData(L"VProductData", Text("earlier"));
    const TempFolder scratch;
    const std::string map = "Model: Long 1\nFAMPATH: " + std::string(40000, 'x') + "\n";
    MakeCabinet(scratch / L"long.cab", {{L"V5.0\\long.map", Text(map)}});
    EXPECT_TRUE(
        printer.Product().UnpackProductCabFile(ProductData::kReasonInitialize, scratch / L"long.cab", {}, false));
    EXPECT_EQ(printer.Installed().Data(L"VProductData"), Text("earlier"));
}
