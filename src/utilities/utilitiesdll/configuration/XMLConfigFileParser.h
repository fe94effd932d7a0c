#pragma once

#include "utilities/utilitiesdll/configuration/ConfigDataStruct.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <vector>

class XmlDomNode;

// Picks, for one printer, the setting and behaviour of every feature of an administrator's policy document, and
// writes the picks as a reduced policy document.
//
// The policy's root holds only Feature elements, each with a "Name"; a Feature holds only Queue and Model entries,
// each with a "Name" pattern in which "*" stands for any run of characters, and a first child Setting with a "Name"
// and an optional "Behavior". For each feature the entry chosen is the first, in document order, of the first kind
// that has one: a Queue pattern matching the queue name, a Queue "*", a Model pattern matching the model name, a
// Model "*". Names of elements and attributes are exact; patterns ignore case. A grammar error throws
// ExceptionXMLConfigurationFileParseFailed.
//
// The parser keeps references to the two names, which must outlive it.
class Q4UTIL_API XMLConfigFileParser
{
public:
    // The document that a reduced policy is built into.
    static constexpr char kszReducedDocumentTemplate[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigurationPolicy>\r\n</ConfigurationPolicy>";

    XMLConfigFileParser(const CVString& modelName, const CVString& queueName);
    XMLConfigFileParser(const XMLConfigFileParser&) = default;
    XMLConfigFileParser& operator=(const XMLConfigFileParser&) = delete;

    // Chooses the records of the policy below the root, then appends the reduced document to the output; nothing
    // when no feature applies. A grammar error leaves the output untouched. A failure of the XML layer while the
    // reduced document is written is not thrown: OutputFailed tells of it.
    void Parse(XmlDomNode& root, ByteBuffer& output);
    // Whether the last Parse chose records but could not write them.
    bool OutputFailed() const { return m_bOutputFailed; }

    // Reads a reduced document's records below its root, appending them; a record with an empty setting only when
    // asked. A grammar error throws, and the records read before it stay.
    static void ParseCachedData(XmlDomNode& root, std::vector<ConfigDataStruct>& records, bool keepEmptySettings);

    // Appends the reduced document of the records, in their order, to the output. Throws what the XML layer throws.
    static void WriteReducedDocument(const std::vector<ConfigDataStruct>& records, ByteBuffer& output);
    // Parses a reduced document and reads its records as ParseCachedData does. Throws what the XML layer and the
    // reader throw.
    static void ReadReducedDocument(const ByteBuffer& document, std::vector<ConfigDataStruct>& records,
                                    bool keepEmptySettings);

protected:
    void ParseFeatureData(XmlDomNode& feature, const CVString& featureName);
    static void ExtractSettingAndBehavior(XmlDomNode& entry, CVString& setting, CVString& behavior);
    // Whether the value fits the pattern, in which "*" stands for any run of characters.
    bool Match(const CVString& value, const CVString& pattern, bool ignoreCase) const;
    // Drops a job type that secure printing forbids, then writes the reduced document.
    void WriteOutput(ByteBuffer& output);

private:
    const CVString& m_csModelName;
    const CVString& m_csQueueName;
    std::vector<ConfigDataStruct> m_vChosen;
    bool m_bOutputFailed = false;
};
