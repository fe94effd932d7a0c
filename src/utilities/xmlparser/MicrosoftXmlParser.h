#pragma once

#include "utilities/xmlparser/MicrosoftComLibrary.h"
#include "utilities/xmlparser/MicrosoftDom.h"
#include "utilities/xmlparser/VorlaXmlParser.h"

class _com_error;

// The parser over the system XML service (the DOM document of MSXML 3.0). It keeps COM initialised on its thread
// while it lives, and holds one document, which every parse replaces and which getDocument's objects show. A failed
// parse leaves the document as the service left it.
class Q4UTIL_API MicrosoftXmlParser : public VorlaXmlParser
{
public:
    // Throws what MicrosoftComLibrary throws, or _com_error when the document cannot be made. A service without the
    // document interface leaves the parser without a document: whatever needs it then fails with E_POINTER.
    MicrosoftXmlParser(const CVString& systemId, bool validateOnParse);
    ~MicrosoftXmlParser() override;

    // Reads the whole file, its bytes as stored, and parses them. The file exceptions of SimpleFile pass through.
    bool parse(const CVString& path) override;
    // Throws VpifParseException ERROR_REPORTED_DURING_PARSE when the service rejects the document (with validation,
    // also when it breaks its type), and XMLEXCEPTION_RAISED_DURING_PARSE for any other failure. While a validating
    // parse runs, the folder of the system identifier is the process's current directory; it is put back on every
    // way out.
    void parse(unsigned char* const buffer, unsigned long length) override;
    // The legible form when the sink asks for it, else the service's own serialisation. Throws ExceptionOutOfMemory
    // when no stream can be made, and VpifParseException XMLEXCEPTION_RAISED_DURING_XML_GENERATION for any other
    // failure, also of the sink, whose own VpifParseException passes through unchanged. A final CR LF or LF CR is cut.
    void convertToXmlStream(XmlOutputCallback& out) override;
    std::unique_ptr<XmlDomDocument> getDocument() override;

    // Writes the service's serialisation, less a final CR LF or LF CR, as the whole file. False when no stream can be
    // made or read back; _com_error when the service cannot save; the file exceptions of SimpleFile pass through.
    virtual bool SaveXmlToFile(const CVString& path);

    // Indented, with a declaration of UTF-8 and standalone, by the service's SAX writer; failures as above.
    void convertToFormattedXmlStream(XmlOutputCallback& out);

    // "_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'"; source and description are empty
    // when the error carries no error information.
    static CVString formatCOMExceptionDisplayString(_com_error& error);

private:
    void ParseCleanup(CVString& savedDirectory, void*& block, IStream*& stream, bool unused);
    void ConvertToXmlCleanup(IStream*& stream, bool unused);
    // False when the service rejects the document; _com_error when a call fails otherwise.
    bool LoadDocument(IStream* stream);
    void WriteFormatted(IStream* stream);

    MicrosoftComLibrary m_oComLibrary;
    MicrosoftDomDocument m_oDocument;
};
