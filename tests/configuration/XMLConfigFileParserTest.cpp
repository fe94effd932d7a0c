#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"

#include <objbase.h>
#include <string>

namespace
{

const CVString kcsModel = L"Vorla C5500 PS";
const CVString kcsQueue = L"Floor2-East";

class Parser : public XMLConfigFileParser
{
public:
    Parser() : XMLConfigFileParser(kcsModel, kcsQueue) {}
    using XMLConfigFileParser::Match;
};

// A policy document around the features.
std::string Policy(const std::string& features)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Policy>" + features + "</Policy>";
}

std::string Feature(const std::string& name, const std::string& entries)
{
    return "<Feature Name=\"" + name + "\">" + entries + "</Feature>";
}

std::string Entry(const char* kind, const std::string& pattern, const std::string& setting,
                  const char* behavior = nullptr)
{
    const std::string behaviorText = behavior ? std::string(" Behavior=\"") + behavior + "\"" : "";
    return std::string("<") + kind + " Name=\"" + pattern + "\"><Setting Name=\"" + setting + "\"" + behaviorText +
           "/></" + kind + ">";
}

struct Record
{
    CVString feature;
    CVString setting;
    CVString behavior;

    bool operator==(const Record&) const = default;
    friend void PrintTo(const Record& record, std::ostream* out)
    {
        *out << record.feature << "=" << record.setting << "/" << record.behavior;
    }
};

std::vector<Record> RecordsOf(const std::vector<ConfigDataStruct>& records)
{
    std::vector<Record> plain;
    for (const ConfigDataStruct& each : records)
        plain.push_back({each.m_csFeatureName, each.m_csSetting, each.m_csBehavior});
    return plain;
}

// Runs the parser over the policy and reads back the reduced document that it appends; nothing when it appends
// nothing.
class PolicyRun
{
public:
    explicit PolicyRun(const std::string& policy) : m_oParser(L"xxx", false)
    {
        ByteBuffer bytes = Bytes(policy);
        m_oParser.parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }

    std::vector<Record> Chosen(ByteBuffer& output)
    {
        const size_t before = output.size();
        Parser parser;
        parser.Parse(*m_oParser.getDocument()->getDocumentElement()->getNode(), output);
        EXPECT_FALSE(parser.OutputFailed());
        std::vector<ConfigDataStruct> records;
        if (output.size() > before)
            XMLConfigFileParser::ReadReducedDocument(ByteBuffer(output.begin() + before, output.end()), records, true);
        return RecordsOf(records);
    }

    std::vector<Record> Chosen()
    {
        ByteBuffer output;
        return Chosen(output);
    }

    MicrosoftXmlParser& Document() { return m_oParser; }

private:
    MicrosoftXmlParser m_oParser;
};

TEST(XMLConfigFileParser, ChoosesOneEntryPerFeatureByKindThenDocumentOrder)
{
    PolicyRun run(Policy(
        Feature("QueuePattern", Entry("Queue", "*", "any") + Entry("Model", "Vorla*", "model") +
                                    Entry("Queue", "FLOOR2*", "pattern", "EnforcedSetting")) +
        Feature("QueueAny", Entry("Model", "*C5500*", "model") + Entry("Queue", "*", "any")) +
        Feature("ModelPattern", Entry("Model", "*", "many") + Entry("Queue", "Lab", "lab") +
                                    Entry("Model", "*c5500 ps", "mpattern", "EnforcedSetting")) +
        Feature("ModelAny", Entry("Model", "*", "many") + "<Queue Name=\"Other*\"/>" + Entry("Model", "HP*", "hp")) +
        Feature("Nothing", Entry("Queue", "Floor3*", "no") + Entry("Model", "Vorla C5500", "no")) +
        Feature("FirstWins", Entry("Queue", "floor2-east", "first") + "<Queue Name=\"*EAST\"><Other/></Queue>") +
        Feature("EmptyIsFree",
                Entry("Queue", "Floor2*", "") + Entry("Queue", "*", "any") + Entry("Queue", "*-East", "second")) +
        Feature("SpacesStay", Entry("Queue", "Floor2*", "  ") + Entry("Model", "*", "model")) +
        Feature("EmptyEverywhere", Entry("Queue", "Floor2*", "") + Entry("Model", "*", "")) +
        Feature("", Entry("Queue", "*", "unnamed")) + Feature("QueueAny", Entry("Model", "*", "again"))));

    const std::vector<Record> expected = {
        {L"QueuePattern", L"pattern", L"EnforcedSetting"},
        {L"QueueAny", L"any", L"Default"},
        {L"ModelPattern", L"mpattern", L"EnforcedSetting"},
        {L"ModelAny", L"many", L"Default"},
        {L"FirstWins", L"first", L"Default"},
        {L"EmptyIsFree", L"second", L"Default"},
        {L"SpacesStay", L"  ", L"Default"},
        {L"", L"unnamed", L"Default"},
        {L"QueueAny", L"again", L"Default"},
    };
    EXPECT_EQ(run.Chosen(), expected);
}

TEST(XMLConfigFileParser, SecurePrintingDropsTheJobTypeMetBeforeTheEnd)
{
    const auto record = [](const char* feature, const char* setting) {
        return Feature(feature, Entry("Queue", "*", setting));
    };
    const struct
    {
        std::string features;
        std::vector<Record> expected;
    } kaCases[] = {
        {record("SecurePrintOnly", "Enabled") + record("JobType", "Sample") + record("Color", "Mono"),
         {{L"SecurePrintOnly", L"Enabled", L"Default"}, {L"Color", L"Mono", L"Default"}}},
        {record("JobType", "Sample") + record("SecurePrintOnly", "Enabled"),
         {{L"SecurePrintOnly", L"Enabled", L"Default"}}},
        {record("SecurePrintOnly", "Enabled") + record("JobType", "A") + record("JobType", "B"),
         {{L"SecurePrintOnly", L"Enabled", L"Default"}, {L"JobType", L"B", L"Default"}}},
        {record("SecurePrintOnly", "enabled") + record("JobType", "Sample"),
         {{L"SecurePrintOnly", L"enabled", L"Default"}, {L"JobType", L"Sample", L"Default"}}},
        {record("SecurePrintOnly", "Disabled") + record("JobType", "Sample"),
         {{L"SecurePrintOnly", L"Disabled", L"Default"}, {L"JobType", L"Sample", L"Default"}}},
        {record("JobType", "Sample") + record("SecurePrintOnly", "Disabled") + record("SecurePrintOnly", "Enabled"),
         {{L"JobType", L"Sample", L"Default"},
          {L"SecurePrintOnly", L"Disabled", L"Default"},
          {L"SecurePrintOnly", L"Enabled", L"Default"}}},
    };
    for (const auto& each : kaCases)
        EXPECT_EQ(PolicyRun(Policy(each.features)).Chosen(), each.expected) << each.features;
}

TEST(XMLConfigFileParser, ABrokenGrammarFailsAndLeavesTheOutputAlone)
{
    const std::string good = Entry("Queue", "*", "s");
    for (const std::string& features : std::vector<std::string>{
             "<Features Name=\"F\"/>",
             Feature("A", good) + "<!-- between -->" + Feature("B", good),
             "<Feature>" + good + "</Feature>",
             Feature("F", good + "<Printer Name=\"*\"/>"),
             Feature("F", good + "<Queue><Setting Name=\"s\"/></Queue>"),
             Feature("F", "<Queue Name=\"*\"/>"),
             Feature("F", "<Model Name=\"*\"><Other/></Model>"),
             Feature("F", "<Model Name=\"*\">text</Model>"),
             Feature("F", "<Queue Name=\"Floor2*\"><Setting Behavior=\"x\"/></Queue>"),
         })
    {
        PolicyRun run(Policy(features));
        ByteBuffer output = Bytes("kept");
        Parser parser;
        EXPECT_TRUE(Thrown<ExceptionXMLConfigurationFileParseFailed>([&] {
            parser.Parse(*run.Document().getDocument()->getDocumentElement()->getNode(), output);
        })) << features;
        EXPECT_EQ(output, Bytes("kept")) << features;
    }
}

TEST(XMLConfigFileParser, WritesNothingWhenNothingApplies)
{
    for (const std::string& features : {std::string(), Feature("F", Entry("Queue", "Elsewhere", "s"))})
    {
        ByteBuffer output = Bytes("kept");
        EXPECT_TRUE(PolicyRun(Policy(features)).Chosen(output).empty());
        EXPECT_EQ(output, Bytes("kept"));
    }
}

TEST(XMLConfigFileParser, ReportsAFailureToWriteWithoutThrowing)
{
    PolicyRun run(Policy(Feature("F", Entry("Queue", "*", "s"))));
    ByteBuffer output;
    Parser parser;
    {
        const auto refused = SWAP_IMPORT(CreateStreamOnHGlobal, [](HGLOBAL, BOOL, IStream** stream) {
            *stream = nullptr;
            return E_OUTOFMEMORY;
        });
        parser.Parse(*run.Document().getDocument()->getDocumentElement()->getNode(), output);
    }
    EXPECT_TRUE(parser.OutputFailed());
    EXPECT_TRUE(output.empty());
}

TEST(XMLConfigFileParser, MatchesPatternsWithStarsIgnoringCase)
{
    const struct
    {
        const wchar_t* value;
        const wchar_t* pattern;
        bool matches;
    } kaCases[] = {
        {L"floor2-east", L"FLOOR2*", true},
        {L"X-A-A", L"*-A", true},
        {L"ABC", L"A*B*C", true},
        {L"A", L"A*A", false},
        {L"", L"**", true},
        {L"anything", L"**", true},
        {L"lab", L"Lab", true},
        {L"LAB", L"Lab", true},
        {L"Lab2", L"Lab", false},
        {L"ACB", L"A*B*C", false},
        {L"ABAB", L"A*AB", true},
        {L"AB", L"A*AB", false},
        {L"xay", L"*a*", true},
        {L"Lab", L"*b*a*", false},
        {L"", L"", true},
    };
    Parser parser;
    for (const auto& each : kaCases)
        EXPECT_EQ(parser.Match(each.value, each.pattern, true), each.matches) << each.value << " " << each.pattern;
    EXPECT_FALSE(parser.Match(L"lab", L"Lab", false));
}

TEST(XMLConfigFileParser, ReadsAReducedDocumentBack)
{
    const std::string reduced = "<ConfigurationPolicy>" + Feature("A", "<Setting Name=\"a\" Behavior=\"B\"/>") +
                                Feature("Empty", "<Setting Name=\"\"/>") + Feature("C", "<Setting Name=\"c\"/>") +
                                "</ConfigurationPolicy>";
    for (const bool keep : {false, true})
    {
        std::vector<ConfigDataStruct> records(1);
        XMLConfigFileParser::ReadReducedDocument(Bytes(reduced), records, keep);
        std::vector<Record> expected = {{}, {L"A", L"a", L"B"}, {L"C", L"c", L"Default"}};
        if (keep)
            expected.insert(expected.begin() + 2, {L"Empty", L"", L"Default"});
        EXPECT_EQ(RecordsOf(records), expected);
    }

    // The records before a grammar error stay.
    std::vector<ConfigDataStruct> records;
    const std::string broken = "<P>" + Feature("A", "<Setting Name=\"a\"/>") + Feature("B", "<Other/>") + "</P>";
    EXPECT_TRUE(Thrown<ExceptionXMLConfigurationFileParseFailed>(
        [&] { XMLConfigFileParser::ReadReducedDocument(Bytes(broken), records, true); }));
    EXPECT_EQ(RecordsOf(records), (std::vector<Record>{{L"A", L"a", L"Default"}}));
}

TEST(XMLConfigFileParser, WritesTheReducedDocumentIntoItsTemplate)
{
    ByteBuffer output = Bytes("kept");
    XMLConfigFileParser::WriteReducedDocument({{L"A & B", L"<x>", L"Default"}, {L"C", L"", L"EnforcedSetting"}},
                                              output);
    const std::string text(output.begin(), output.end());
    EXPECT_THAT(text, testing::StartsWith("kept<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_THAT(text,
                testing::HasSubstr("<Feature Name=\"A &amp; B\"><Setting Name=\"&lt;x&gt;\" Behavior=\"Default\"/>"
                                   "</Feature><Feature Name=\"C\"><Setting Name=\"\" "
                                   "Behavior=\"EnforcedSetting\"/></Feature></ConfigurationPolicy>"));
}

} // namespace
