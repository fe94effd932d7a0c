#include "Bench.h"
#include "environment/product/ProductData.h"
#include "support/Files.h"
#include "support/TestPrinter.h"

#include <string>

namespace
{

std::string MapFile(int records)
{
    std::string text = "comment; models for the benchmark\n";
    for (int record = 0; record < records; ++record)
    {
        const std::string number = std::to_string(record);
        text += "Model: Model " + number + ", 1.3.6.1.4.1." + number + "\nFAMPATH: F" + number +
                "\nPRINTERLANG: PCL6,PScript\nPDL: pdl.xml\n";
    }
    return text;
}

std::string PdlFile(int featureSets)
{
    std::string text = "<PDLCommands>\n";
    for (int set = 0; set < featureSets; ++set)
    {
        text += "<FeatureSet><Description>Feature " + std::to_string(set) + "</Description>\n";
        for (const char* option : {"On", "Off"})
            text += std::string("<FeatureItem><Description>") + option +
                    "</Description>\n<PDLSet><PDL>PCL6</PDL><Instruction>&ubyte;&amp;#1&MediaSource;</Instruction>"
                    "</PDLSet>\n<PDLSet><PDL>PS</PDL><Qualifier>Q</Qualifier><Instruction>/X 1 def</Instruction>"
                    "</PDLSet>\n</FeatureItem>\n";
        text += "</FeatureSet>\n";
    }
    return text + "</PDLCommands>\n";
}

// Reading the package of that many models and the PDL file of that many features, once each.
double SecondsFor(int size)
{
    const TestPrinter installed;
    installed.SetText(L"vProdUID", L"BNCH");
    ProductData product(installed.Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {});
    const CVString folder = product.GetPublicDCPFolderPath(true);
    WriteBytes(folder + L"\\models.map", Bytes(MapFile(size)));
    WriteBytes(folder + L"\\pdl.xml", Bytes(PdlFile(size)));

    const double parsing = Seconds([&] { product.UpdateRegistryMappings(folder, false); });
    const ProductData identified(installed.Handle(), L"Model 0", ProductData::MT_MODEL_NAME_ONLY, {});
    const double scanning = Seconds([&] {
        ProductData fresh = identified;
        ByteBuffer out;
        fresh.GetPDLCommand(L"Feature 0", L"On", ProductData::PDL_PCL6, out, nullptr, {}, false);
        Use(&out);
    });
    RemoveTree(folder);
    return parsing + scanning;
}

const Row koProductData("Parsing map files and scanning a PDL file: cost of ten times the input", AtMost(15),
                        [] { return TenfoldCost(100, SecondsFor); });

} // namespace
