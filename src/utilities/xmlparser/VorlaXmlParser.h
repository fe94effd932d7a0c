#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/xmlparser/XmlDom.h"

#include <memory>

class XmlOutputCallback;

// A parser of XML documents. The system identifier names the document's location; when validating, the document's
// type and other external references are looked up in its folder. A parser belongs to the thread that made it.
class Q4UTIL_API VorlaXmlParser
{
public:
    VorlaXmlParser(const CVString& systemId, bool validateOnParse);
    VorlaXmlParser(const VorlaXmlParser&) = delete;
    VorlaXmlParser& operator=(const VorlaXmlParser&) = delete;
    virtual ~VorlaXmlParser();

    // Parses the file; false, with the document as it was, when it does not exist.
    virtual bool parse(const CVString& path) = 0;
    // Replaces the document with the parsed bytes; an empty buffer changes nothing.
    virtual void parse(unsigned char* const buffer, unsigned long length) = 0;
    // Hands the document to the sink, in the form that it asks for.
    virtual void convertToXmlStream(XmlOutputCallback& out) = 0;
    // A view of the parser's document, which later parses change.
    virtual std::unique_ptr<XmlDomDocument> getDocument() = 0;

protected:
    CVString getSystemId() const { return m_csSystemId; }
    bool doValidationOnParse() const { return m_bValidateOnParse; }

private:
    CVString m_csSystemId;
    bool m_bValidateOnParse;
};
