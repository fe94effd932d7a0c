// The reduced policy document: the secure-print rule, and the document's bytes in both directions.

#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"
#include "utilities/xmlparser/XmlOutputCallback.h"

#include <optional>

namespace
{

constexpr wchar_t kszSecurePrintOnly[] = L"SecurePrintOnly";
constexpr wchar_t kszEnabled[] = L"Enabled";
constexpr wchar_t kszJobType[] = L"JobType";
constexpr wchar_t kszAnySystemId[] = L"xxx";

// With secure printing enabled, the job type that the policy names last before either is dropped, since any job type
// but a secure one would defeat it. A policy that disables secure printing, or names no job type, keeps its records.
void ApplySecurePrintRule(std::vector<ConfigDataStruct>& records)
{
    bool secure = false;
    std::optional<size_t> jobType;
    for (size_t index = 0; index < records.size(); ++index)
    {
        const ConfigDataStruct& record = records[index];
        if (record.m_csFeatureName == kszSecurePrintOnly)
        {
            if (record.m_csSetting != kszEnabled)
                return;
            secure = true;
        }
        else if (record.m_csFeatureName == kszJobType)
        {
            if (record.m_csSetting.IsEmpty())
                return;
            jobType = index;
        }
        if (secure && jobType)
        {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(*jobType));
            return;
        }
    }
}

std::unique_ptr<MicrosoftXmlParser> ParserOf(const unsigned char* bytes, size_t count)
{
    auto parser = std::make_unique<MicrosoftXmlParser>(kszAnySystemId, false);
    ByteBuffer copy(bytes, static_cast<unsigned long>(count));
    parser->parse(copy.data(), static_cast<unsigned long>(copy.size()));
    return parser;
}

} // namespace

void XMLConfigFileParser::WriteOutput(ByteBuffer& output)
{
    m_bOutputFailed = false;
    if (m_vChosen.empty())
        return;
    ApplySecurePrintRule(m_vChosen);
    try
    {
        WriteReducedDocument(m_vChosen, output);
    }
    catch (...)
    {
        // Parsing a policy throws only for its grammar; the caller asks OutputFailed.
        m_bOutputFailed = true;
    }
}

void XMLConfigFileParser::WriteReducedDocument(const std::vector<ConfigDataStruct>& records, ByteBuffer& output)
{
    const auto* const text = reinterpret_cast<const unsigned char*>(kszReducedDocumentTemplate);
    const std::unique_ptr<MicrosoftXmlParser> parser = ParserOf(text, sizeof(kszReducedDocumentTemplate) - 1);
    {
        const std::unique_ptr<XmlDomDocument> document = parser->getDocument();
        const std::unique_ptr<XmlDomElement> root = document->getDocumentElement();
        for (const ConfigDataStruct& record : records)
        {
            const std::unique_ptr<XmlDomElement> feature = document->createElement(L"Feature");
            feature->setAttribute(L"Name", record.m_csFeatureName);
            const std::unique_ptr<XmlDomElement> setting = document->createElement(L"Setting");
            setting->setAttribute(L"Name", record.m_csSetting);
            setting->setAttribute(L"Behavior", record.m_csBehavior);
            feature->appendElementChild(*setting);
            root->appendElementChild(*feature);
        }
    }
    XmlOutputByteBufferCallback sink(output);
    parser->convertToXmlStream(sink);
}

void XMLConfigFileParser::ReadReducedDocument(const ByteBuffer& document, std::vector<ConfigDataStruct>& records,
                                              bool keepEmptySettings)
{
    const std::unique_ptr<MicrosoftXmlParser> parser = ParserOf(document.data(), document.size());
    const std::unique_ptr<XmlDomNode> root = parser->getDocument()->getDocumentElement()->getNode();
    ParseCachedData(*root, records, keepEmptySettings);
}
