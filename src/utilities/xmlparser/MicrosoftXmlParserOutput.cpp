// Serialising the parser's document for a sink, in the service's own form or in the legible one.

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/internal/MsxmlIds.h"
#include "utilities/xmlparser/internal/StreamBytes.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"
#include "utilities/xmlparser/VpifParseException.h"
#include "utilities/xmlparser/XmlOutputCallback.h"

namespace
{

// The three texts below that hold a method name go into exceptions as the place of the failure, so
// they must match the methods' names.
constexpr wchar_t kszPlain[] = L"MicrosoftXmlParser::convertToXmlStream";
constexpr wchar_t kszFormatted[] = L"MicrosoftXmlParser::convertToFormattedXmlStream";
constexpr wchar_t kszLexicalHandler[] = L"http://xml.org/sax/properties/lexical-handler";
constexpr wchar_t kszDeclarationHandler[] = L"http://xml.org/sax/properties/declaration-handler";
constexpr wchar_t kszUtf8[] = L"UTF-8";

// Failures here become the generation failure; the parse exception of a sink passes as it is.
class GenerationFailure
{
};

// Drops the HRESULT, because Generate reports every such failure with the same fixed code.
void Check(HRESULT result)
{
    if (FAILED(result))
        throw GenerationFailure();
}

// The TRUE argument makes the stream free its memory with its last release, so the block that
// HandOver locks lives only as long as the stream. Both callers make the stream before they enter
// Generate, which keeps this out-of-memory exception from becoming the generation failure.
win32::ComPtr<IStream> GrowingStream(const wchar_t* function)
{
    win32::ComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())))
        Raise<ExceptionOutOfMemory>(function);
    return stream;
}

void HandOver(IStream* stream, XmlOutputCallback& out)
{
    ULONG size = 0;
    const std::optional<HGLOBAL> block = xml::StreamBytes::FindBlock(stream, size);
    // An empty stream returns here as well, so the sink sees neither call and no exception is
    // raised.
    if (!block)
        return;
    // Holds the lock until both sink calls have returned or one of them has thrown.
    const xml::StreamBytes bytes(*block, size);
    if (!bytes.Bytes())
        throw GenerationFailure();
    out.HandleOutput(bytes.Bytes(), bytes.Count());
    out.DoProcessingAtEndOfXmlOutput();
}

// Runs the steps that write into the stream and hand it over, turning every failure into the generation failure.
template <class Steps>
void Generate(const wchar_t* function, Steps&& steps)
{
    try
    {
        steps();
    }
    catch (const VpifParseException&)
    {
        // Without this clause the handler below would replace the code that the sink chose.
        throw;
    }
    catch (...)
    {
        Raise<VpifParseException>(function, {}, VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    }
}

// QueryInterface adds the reference that the result owns, so the object outlives a temporary
// passed in, such as the one from CreateRunning.
template <class Interface>
win32::ComPtr<Interface> Query(IUnknown* object, const IID& id)
{
    win32::ComPtr<Interface> result;
    Check(object->QueryInterface(id, result.PutVoid()));
    return result;
}

// Borrows the pointer without adding a reference. The object must outlive the call that takes the
// VARIANT, and clearing the VARIANT would release a reference it does not own.
VARIANT Unknown(IUnknown* object)
{
    VARIANT value;
    V_VT(&value) = VT_UNKNOWN;
    V_UNKNOWN(&value) = object;
    return value;
}

VARIANT Dispatch(IDispatch* object)
{
    VARIANT value;
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    return value;
}

} // namespace

void MicrosoftXmlParser::convertToXmlStream(XmlOutputCallback& out)
{
    if (out.ExpectingEnhancedLegibilityXml())
        return convertToFormattedXmlStream(out);
    win32::ComPtr<IStream> stream = GrowingStream(kszPlain);
    Generate(kszPlain, [&] {
        // Compared with S_OK instead of going through Check, so a success code such as S_FALSE
        // also counts as a failure.
        if (m_oDocument.SaveToStream(stream.Get()) != S_OK)
            throw GenerationFailure();
        HandOver(stream.Get(), out);
    });
}

void MicrosoftXmlParser::convertToFormattedXmlStream(XmlOutputCallback& out)
{
    win32::ComPtr<IStream> stream = GrowingStream(kszFormatted);
    Generate(kszFormatted, [&] {
        WriteFormatted(stream.Get());
        HandOver(stream.Get(), out);
    });
}

// The SAX reader walks the document and reports what it meets to the writer, which prints it into
// the stream. Writer and reader are fully set up before parse, since the output is produced while
// parse runs.
void MicrosoftXmlParser::WriteFormatted(IStream* stream)
{
    const auto writer = Query<IMXWriter>(xml::CreateRunning(xml::kclsidMxXmlWriter30).Get(), xml::kiidMxWriter);
    const auto content = Query<ISAXContentHandler>(writer.Get(), xml::kiidSaxContentHandler);
    const auto errors = Query<ISAXErrorHandler>(writer.Get(), xml::kiidSaxErrorHandler);
    const auto types = Query<ISAXDTDHandler>(writer.Get(), xml::kiidSaxDtdHandler);

    Check(writer->put_omitXMLDeclaration(VARIANT_FALSE));
    Check(writer->put_standalone(VARIANT_TRUE));
    Check(writer->put_indent(VARIANT_TRUE));
    Check(writer->put_encoding(xml::MakeBstr(kszUtf8).Get()));
    Check(writer->put_output(Unknown(stream)));

    const auto reader =
        Query<ISAXXMLReader>(xml::CreateRunning(xml::kclsidSaxXmlReader30).Get(), xml::kiidSaxXmlReader);
    Check(reader->putContentHandler(content.Get()));
    Check(reader->putDTDHandler(types.Get()));
    Check(reader->putErrorHandler(errors.Get()));
    // Comments, CDATA boundaries and the document type reach a SAX writer through the lexical
    // handler, and the declarations inside a DTD through the declaration handler. Without these
    // two properties they would be missing from the output.
    Check(reader->putProperty(kszLexicalHandler, Dispatch(writer.Get())));
    Check(reader->putProperty(kszDeclarationHandler, Dispatch(writer.Get())));
    // The input is the DOM document itself, not its text. A null interface makes Held throw
    // _com_error, which Generate turns into the generation failure.
    Check(reader->parse(Dispatch(xml::Held(m_oDocument.GetInterface()))));
}
