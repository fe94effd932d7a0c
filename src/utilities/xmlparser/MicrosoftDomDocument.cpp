/*
 * Wraps the service's document for two kinds of caller. The methods of the document model check
 * the service's result and return new wrapper objects, while those for the parser hand back the
 * HRESULT or a code for it to judge. Both reach the service through Held first, which throws for
 * an empty document. The constructor adds a reference and the destructor releases it, so whoever
 * passes a pointer in keeps its own.
 */
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/MicrosoftDom.h"

MicrosoftDomDocument::MicrosoftDomDocument(IXMLDOMDocument2* document) : m_pDocument(xml::AddReference(document)) {}

MicrosoftDomDocument::~MicrosoftDomDocument()
{
    xml::ReleaseReference(m_pDocument);
}

IXMLDOMDocument2* MicrosoftDomDocument::Held() const
{
    return xml::Held(m_pDocument);
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::getDocumentElement()
{
    // Owns the reference that the service hands out. The wrapper adds one of its own, so releasing
    // this one on return leaves the wrapper's in place.
    win32::ComPtr<IXMLDOMElement> root;
    xml::Check(Held()->get_documentElement(root.Put()));
    return std::make_unique<MicrosoftDomElement>(root.Get());
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElement(const CVString& name)
{
    win32::ComPtr<IXMLDOMElement> element;
    xml::Check(Held()->createElement(xml::MakeBstr(name).Get(), element.Put()));
    return std::make_unique<MicrosoftDomElement>(element.Get());
}

std::unique_ptr<XmlDomText> MicrosoftDomDocument::createTextNode(const CVString& text)
{
    win32::ComPtr<IXMLDOMText> node;
    xml::Check(Held()->createTextNode(xml::MakeBstr(text).Get(), node.Put()));
    return std::make_unique<MicrosoftDomText>(node.Get());
}

HRESULT MicrosoftDomDocument::GetParseError(IXMLDOMParseError** error) const
{
    return Held()->get_parseError(error);
}

HRESULT MicrosoftDomDocument::SetLoadProperties(bool validate) const
{
    const VARIANT_BOOL flag = validate ? VARIANT_TRUE : VARIANT_FALSE;
    // Loading must be synchronous, or load could return before the document is parsed. Held has
    // ruled out null by now, so the later calls use the pointer directly; the first failure skips
    // the rest.
    HRESULT result = Held()->put_async(VARIANT_FALSE);
    if (SUCCEEDED(result))
        result = m_pDocument->put_resolveExternals(flag);
    if (SUCCEEDED(result))
        result = m_pDocument->put_validateOnParse(flag);
    return result;
}

HRESULT MicrosoftDomDocument::LoadFromStream(IStream* stream, short* success) const
{
    // The variant only borrows the stream: no reference is added for it, so it must not be
    // cleared.
    VARIANT source;
    V_VT(&source) = VT_UNKNOWN;
    V_UNKNOWN(&source) = stream;
    return Held()->load(source, success);
}

HRESULT MicrosoftDomDocument::SaveToStream(IStream* stream) const
{
    VARIANT target;
    V_VT(&target) = VT_UNKNOWN;
    V_UNKNOWN(&target) = stream;
    return Held()->save(target);
}

namespace
{

long CodeOf(IXMLDOMParseError* error)
{
    long code = 0;
    // Zero stands both for a missing error object and for a code that cannot be read.
    if (error && FAILED(error->get_errorCode(&code)))
        code = 0;
    return code;
}

} // namespace

// The code is written whatever the result is, so errorCode must not be null, and the caller has to
// look at both answers.
HRESULT MicrosoftDomDocument::Validate(long* errorCode) const
{
    win32::ComPtr<IXMLDOMParseError> error;
    const HRESULT result = Held()->validate(error.Put());
    *errorCode = CodeOf(error.Get());
    return result;
}

long MicrosoftDomDocument::ParseErrorCode() const
{
    win32::ComPtr<IXMLDOMParseError> error;
    return SUCCEEDED(GetParseError(error.Put())) ? CodeOf(error.Get()) : 0;
}

bool MicrosoftDomDocument::HasDocumentType() const
{
    win32::ComPtr<IXMLDOMDocumentType> type;
    // S_FALSE and failures both read as having no type; only an empty document throws.
    return Held()->get_doctype(type.Put()) == S_OK && type;
}
