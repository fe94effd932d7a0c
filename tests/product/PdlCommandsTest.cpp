/*
 * Builds small PDL command files, identifies a model whose map entry names one of them, and
 * compares the bytes that GetPDLCommand gives with expected ones. PdlProduct stands before the
 * ProductData objects in each test, since its folder holds the files they read. Command and
 * Instruction turn a refused request into an empty optional, which keeps a failure apart from a
 * command that succeeds with no bytes. Further tests cover damaged files, a change of model and
 * LoadFile, which gives a file's bytes unconverted.
 */
#include "environment/product/ProductData.h"

#include "ProductFixture.h"
#include "support/Sweep.h"

#include <sstream>

namespace
{

// The Tray feature has a PCL set outside its items, and asking for an empty option must not find
// it. In Tray 1 the qualified PS set stands before the unqualified one, so taking the first PS set
// would be wrong for an empty qualifier.
constexpr char kszCommands[] = R"(<PDLCommands>
<FeatureSet>
  <Description>Tray</Description>
  <PDLSet><PDL>PCL</PDL><Instruction>feature level, never used</Instruction></PDLSet>
  <FeatureItem>
    <Description>Tray 1</Description>
    <PDLSet><PDL>PCL5</PDL><Instruction>&esc;&amp;l1H</Instruction></PDLSet>
    <PDLSet><PDL>pcl6</PDL><Instruction>&ubyte;&amp;#1&attr_ubyte;&MediaSource;</Instruction></PDLSet>
    <PDLSet><PDL>PS</PDL><Qualifier>Q1</Qualifier><Instruction>"<<" /MediaPosition 1 ">>" setpagedevice</Instruction></PDLSet>
    <PDLSet><PDL>ps</PDL><Instruction>%%tray1</Instruction></PDLSet>
  </FeatureItem>
  <FeatureItem>
    <Description>Tray 2</Description>
    <PDLSet><PDL>PJL</PDL><Instruction>@PJL SET TRAY=2&cr;&lf;</Instruction></PDLSet>
    <PDLSet><PDL>XPS</PDL><Qualifier></Qualifier><Instruction>x</Instruction></PDLSet>
  </FeatureItem>
</FeatureSet>
<FeatureSet>
  <Description>Origin</Description>
  <FeatureItem><Description>On</Description>
    <PDLSet><PDL>PCL6</PDL><Instruction>&uint16_xy;&OriginXY;&PhysicalAreaXY;</Instruction></PDLSet>
  </FeatureItem>
</FeatureSet>
</PDLCommands>
)";

// A model whose PDL command file the test writes.
struct PdlProduct : InstalledProduct
{
    explicit PdlProduct(std::string_view commands)
    {
        // b.xml is named here but not written, so B is a known model without a command file until
        // a test adds one.
        Write(L"models.map", "Model: A\nPDL: a.xml\nModel: B\nPDL: b.xml\n");
        Write(L"a.xml", commands);
        Publish();
    }
};

struct Query
{
    const wchar_t* feature;
    const wchar_t* option;
    ProductData::PdlType language;
    const wchar_t* qualifier;
};

std::optional<ByteBuffer> Command(ProductData& data, const Query& query, bool appendLineEnd = true,
                                  void* positions = nullptr)
{
    // Known content to start from: a failed call has to leave it alone, and a successful one has
    // to replace it, or it would stand in front of the bytes that the tests expect.
    ByteBuffer out = Bytes("untouched");
    if (data.GetPDLCommand(query.feature, query.option, query.language, out, positions, query.qualifier, appendLineEnd))
        return out;
    EXPECT_EQ(out, Bytes("untouched"));
    return std::nullopt;
}

// One FeatureSet "F" with an item per instruction, named by its index.
std::string FileOfInstructions(const std::vector<std::string>& instructions, const char* language = "PCL6")
{
    std::string file = "<FeatureSet><Description>F</Description>\n";
    for (size_t index = 0; index < instructions.size(); ++index)
        file += "<FeatureItem><Description>" + std::to_string(index) + "</Description><PDLSet><PDL>" + language +
                "</PDL><Instruction>" + instructions[index] + "</Instruction></PDLSet></FeatureItem>\n";
    return file + "</FeatureSet>\n";
}

// Command asks for a line end here, but PCL6 gets none, so the tests expect just the converted
// bytes of the instruction.
std::optional<ByteBuffer> Instruction(ProductData& data, size_t index)
{
    const CVString option = CVString::FormatString(L"%zu", index);
    return Command(data, {L"F", option, ProductData::PDL_PCL6, L""});
}

} // namespace

// Language names match in any case, feature names only as written: pcl6 is found, tray is not. The
// set with the asked qualifier wins, and otherwise the unqualified one answers, so for PS Q1 gives
// the setpagedevice line while Q2 gives %%tray1.
TEST(PdlCommands, GivesTheBytesOfEachLanguageAndQualifier)
{
    const PdlProduct product(kszCommands);
    ProductData data = product.Identify(L"A");
    std::int32_t positions[] = {300, 200, 5100, 6600};
    struct Case
    {
        Query query;
        std::optional<ByteBuffer> bytes;
    };
    // PS, PCL and other languages get CR LF at the end, PCL5 and PCL6 do not. In Tray 2 the PJL
    // set answers for PDL_PCL, and its own &cr;&lf; is followed by the appended pair, hence two
    // line ends. The XPS set answers for PDL_OTHER.
    const Case cases[] = {
        {{L"Tray", L"Tray 1", ProductData::PDL_PCL5, L""}, Hex("1B 26 6C3148")},
        {{L"Tray", L"Tray 1", ProductData::PDL_PCL6, L"any"}, Hex("C0 01 F8 26")},
        {{L"Tray", L"Tray 1", ProductData::PDL_PS, L"Q1"}, Bytes("<< /MediaPosition 1 >> setpagedevice\r\n")},
        {{L"Tray", L"Tray 1", ProductData::PDL_PS, L""}, Bytes("%%tray1\r\n")},
        {{L"Tray", L"Tray 1", ProductData::PDL_PS, L"Q2"}, Bytes("%%tray1\r\n")},
        {{L"Tray", L"Tray 2", ProductData::PDL_PCL, L""}, Bytes("@PJL SET TRAY=2\r\n\r\n")},
        {{L"Tray", L"Tray 2", ProductData::PDL_OTHER, L"Q"}, Bytes("x\r\n")},
        {{L"Tray", L"Tray 2", ProductData::PDL_PS, L""}, std::nullopt},
        {{L"Tray", L"", ProductData::PDL_PCL, L""}, std::nullopt},
        {{L"Tray", L"Tray 3", ProductData::PDL_PCL5, L""}, std::nullopt},
        {{L"tray", L"Tray 1", ProductData::PDL_PCL5, L""}, std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Command(data, test.query), test.bytes) << test.query.option << " " << test.query.language;

    // Positions are written as two bytes each, low byte first: 300 is 0x012C and gives 2C 01, 5100
    // is 0x13EC and gives EC 13.
    const Query origin{L"Origin", L"On", ProductData::PDL_PCL6, L""};
    EXPECT_EQ(Command(data, origin, true, positions), Hex("D1 2C01C800 EC13C819"));
    EXPECT_EQ(Command(data, origin), std::nullopt) << "no positions to write";

    // The first call decides about line ends for the object's life.
    ProductData plain = product.Identify(L"A");
    EXPECT_EQ(Command(plain, {L"Tray", L"Tray 1", ProductData::PDL_PS, L""}, false), Bytes("%%tray1"));
    EXPECT_EQ(Command(plain, {L"Tray", L"Tray 1", ProductData::PDL_PS, L""}, true), Bytes("%%tray1"));

    ByteBuffer out;
    EXPECT_FALSE(
        product.Identify(L"B").GetPDLCommand(L"Tray", L"Tray 1", ProductData::PDL_PCL5, out, nullptr, {}, true))
        << "B has no file";
}

// A # right after &amp; starts a decimal number, which ends at the first other character and is
// written low byte first in as few bytes as it needs. So 65536, which is 0x010000, gives 00 00 01,
// a number without digits gives 00, and 4294967297, which is 2^32 + 1, wraps to 01. After &esc;
// the # is plain text.
TEST(PdlCommands, ConvertsAmpersandCommands)
{
    // An unknown name vanishes together with the text up to its semicolon, or up to the end if
    // there is none. In a&b&esc;c the second ampersand starts nothing new, so the name is b&esc
    // and only a and c are left. The empty values expect a success with no bytes, not a refusal.
    const std::vector<std::pair<std::string, ByteBuffer>> cases = {
        {"&esc;E", Hex("1B45")},
        {"A&cr;&lf;B", Hex("410D0A42")},
        {"&nosuch;X", Hex("58")},
        {"X&Y", Hex("58")},
        {"X&Y;", Hex("58")},
        {"a&b&esc;c", Hex("6163")},
        {"&amp;#", Hex("00")},
        {"&amp;#65536", Hex("000001")},
        {"&amp;#27x", Hex("1B78")},
        {"&amp;#4294967297", Hex("01")},
        {"&amp;", Hex("26")},
        {"&esc;#27", Hex("1B233237")},
        {"&nbsp;&AElig;&ccdil;&lt;&gt;", Hex("20C6E73C3E")},
        {"&SetHalftonMethod;&eVrl12x19;&eQZBypass;&eLumoB6;&eEuroLegal;", Hex("6DD6156E11")},
        {"&" + std::string(30, 'a') + ";", {}},
        {"", {}},
        {"\xe9t\xe9", Hex("E974E9")},
    };
    std::vector<std::string> instructions;
    for (const auto& [instruction, bytes] : cases)
        instructions.push_back(instruction);
    const PdlProduct product(FileOfInstructions(instructions));
    ProductData data = product.Identify(L"A");
    for (size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(Instruction(data, index), cases[index].second) << cases[index].first;
}

// Python's table serves as an independent source for the expected codes; the script keeps those
// below 256, which fit into one byte.
TEST(PdlCommands, CharacterEntitiesAreThoseOfPythonsHtmlEntities)
{
    const TempFolder folder;
    constexpr wchar_t kszScript[] = LR"(
import html.entities, sys
with open(sys.argv[1], 'w') as out:
    for name, code in sorted(html.entities.name2codepoint.items()):
        if code < 256:
            out.write(f'{name} {code}\n')
)";
    ASSERT_EQ(RunHostCommand({L"python3", L"-c", kszScript, HostPath(folder.Path()) + L"/entities.txt"}), 0);
    const ByteBuffer listing = ReadBytes(folder / L"entities.txt");
    std::istringstream lines(std::string(listing.begin(), listing.end()));
    std::vector<std::pair<std::string, int>> entities;
    std::vector<std::string> instructions;
    for (std::string name; lines >> name;)
    {
        int code = 0;
        lines >> code;
        entities.emplace_back(name, code);
        instructions.push_back("&" + name + ";");
    }
    ASSERT_GT(entities.size(), 90u);

    const PdlProduct product(FileOfInstructions(instructions));
    ProductData data = product.Identify(L"A");
    int known = 0;
    for (size_t index = 0; index < entities.size(); ++index)
    {
        const auto& [name, code] = entities[index];
        const auto bytes = Instruction(data, index);
        ASSERT_TRUE(bytes) << name;
        if (bytes->empty())
            continue;
        ++known;
        // &nbsp; is the exception to Python's code: it gives a plain space, 0x20, and not 0xA0.
        EXPECT_EQ(*bytes, ByteBuffer().appendByte(static_cast<unsigned char>(name == "nbsp" ? ' ' : code))) << name;
    }
    // Names the converter does not know are skipped above, so this count is what shows that one
    // was lost or added.
    EXPECT_EQ(known, 86);
}

// Item 1 is read although its FeatureItem is not closed, because its PDLSet is. The unclosed set
// of item 2 still gives b, but the rest of that block is lost, and item 3 with it. G opens a new
// block and is read as usual; after its extra closing FeatureSet tag nothing more is found.
TEST(PdlCommands, AnUnclosedPdlSetEndsItsBlockOnly)
{
    const PdlProduct product("<FeatureSet><Description>F</Description>"
                             "<FeatureItem><Description>1</Description>"
                             "<PDLSet><PDL>PCL6</PDL><Instruction>a</Instruction></PDLSet>"
                             "<FeatureItem><Description>2</Description>"
                             "<PDLSet><PDL>PCL6</PDL><Instruction>b</Instruction>"
                             "<FeatureItem><Description>3</Description>"
                             "<PDLSet><PDL>PCL6</PDL><Instruction>c</Instruction>"
                             "</FeatureItem></FeatureSet>"
                             "<FeatureSet><Description>G</Description><FeatureItem><Description>1</Description>"
                             "<PDLSet><PDL>PCL6</PDL><Instruction>d</Instruction></PDLSet></FeatureItem></FeatureSet>"
                             "</FeatureSet><FeatureSet><Description>H</Description><FeatureItem>"
                             "<Description>1</Description><PDLSet><PDL>PCL6</PDL><Instruction>e</Instruction>"
                             "</PDLSet></FeatureItem></FeatureSet>");
    ProductData data = product.Identify(L"A");
    EXPECT_EQ(Command(data, {L"F", L"1", ProductData::PDL_PCL6, L""}), Bytes("a"));
    EXPECT_EQ(Command(data, {L"F", L"2", ProductData::PDL_PCL6, L""}), Bytes("b"));
    EXPECT_EQ(Command(data, {L"F", L"3", ProductData::PDL_PCL6, L""}), std::nullopt);
    EXPECT_EQ(Command(data, {L"G", L"1", ProductData::PDL_PCL6, L""}), Bytes("d"));
    EXPECT_EQ(Command(data, {L"H", L"1", ProductData::PDL_PCL6, L""}), std::nullopt) << "a stray closing tag ends all";
}

// Commands are kept in the object once read, so Initialize, assignment and a failed identification
// each have to drop them. Option 0 exists in both files with different bytes, which makes a
// leftover visible.
TEST(PdlCommands, ANewModelDropsTheCommandsOfTheFormerOne)
{
    const PdlProduct product(FileOfInstructions({"A"}));
    product.Write(L"b.xml", FileOfInstructions({"B"}));
    ProductData data = product.Identify(L"A");
    EXPECT_EQ(Instruction(data, 0), Bytes("A"));
    data.Initialize(product.Handle(), L"B", ProductData::MT_MODEL_NAME_ONLY, {});
    EXPECT_EQ(Instruction(data, 0), Bytes("B"));

    data = product.Identify(L"A");
    EXPECT_EQ(Instruction(data, 0), Bytes("A"));

    // A failed identification keeps neither the commands nor the product key.
    const TestPrinter unknown;
    data.Initialize(unknown.Handle(), L"A", ProductData::MT_MODEL_NAME_ONLY, {});
    EXPECT_EQ(Instruction(data, 0), std::nullopt);
    ByteBuffer out;
    EXPECT_FALSE(data.LoadFile(ProductData::IT_PDL, out));
}

TEST(PdlCommands, LoadsTheRawBytesOfADataFile)
{
    // The explicit length keeps the zero byte; a view of the literal alone would end after 01 02.
    const PdlProduct product(std::string_view("\x01\x02\x00\xff", 4));
    ProductData data = product.Identify(L"A");
    ByteBuffer out;
    EXPECT_TRUE(data.LoadFile(ProductData::IT_PDL, out));
    EXPECT_EQ(out, Hex("010200FF"));
    ::DeleteFileW(product.DcpFolder() + L"\\a.xml");
    // Refilled to show that failing calls do not touch it. The first fails because a.xml is now
    // deleted, so LoadFile reads the disk each time; the second because the map names a file for
    // PDL alone.
    out = Hex("99");
    EXPECT_FALSE(data.LoadFile(ProductData::IT_PDL, out));
    EXPECT_FALSE(data.LoadFile(ProductData::IT_HALFTONES, out));
    EXPECT_EQ(out, Hex("99"));
}

// Whatever a damaged file answers is accepted, so nothing is compared: the calls have to return,
// and that is the whole test.
TEST(PdlCommands, ScanningAnyDamagedFileEnds)
{
    const std::string sample = "<FeatureSet><Description>F</Description><PDLSet><Instruction>0</Instruction></PDLSet>"
                               "<FeatureItem><Description>1</Description><PDLSet><PDL>PS</PDL><Qualifier>Q"
                               "</Qualifier><Instruction>&esc;&amp;#9&OriginXY;x</Instruction></PDLSet>"
                               "</FeatureItem></FeatureSet>";
    const PdlProduct product(sample);
    const ProductData identified = product.Identify(L"A");
    std::int32_t positions[4] = {1, 2, 3, 4};
    Sweep(Bytes(sample), [&](const ByteBuffer& file) {
        WriteBytes(product.DcpFolder() + L"\\a.xml", file);
        // Each round needs a copy that has read no commands yet, or it would answer from the
        // former file.
        ProductData data = identified;
        ByteBuffer out;
        data.GetPDLCommand(L"F", L"1", ProductData::PDL_PS, out, positions, L"Q", true);
        data.FindPDLInstruction(L"F", L"1", ProductData::PDL_PS, L"", out, nullptr);
    });
}
