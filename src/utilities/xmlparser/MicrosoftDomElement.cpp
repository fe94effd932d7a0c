/*
 * Wraps an element of the service for setting attributes and appending children, and manages the
 * reference held by the text wrapper that appendTextChild takes. Changes go through Held and so
 * throw on an empty element, whereas isValid and getNode accept one. Children must be wrappers of
 * this same model, because their interface pointers are passed straight to the service.
 */
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/internal/MsxmlIds.h"
#include "utilities/xmlparser/MicrosoftDom.h"

MicrosoftDomElement::MicrosoftDomElement(IXMLDOMElement* element) : m_pElement(xml::AddReference(element)) {}

MicrosoftDomElement::~MicrosoftDomElement()
{
    xml::ReleaseReference(m_pElement);
}

IXMLDOMElement* MicrosoftDomElement::Held() const
{
    return xml::Held(m_pElement);
}

bool MicrosoftDomElement::isValid()
{
    return m_pElement != nullptr;
}

std::unique_ptr<XmlDomNode> MicrosoftDomElement::getNode()
{
    win32::ComPtr<IXMLDOMNode> node;
    if (m_pElement)
    {
        const HRESULT result = m_pElement->QueryInterface(xml::kiidXmlDomNode, node.PutVoid());
        // E_NOINTERFACE is not an error here: the caller gets an empty node, as it does from an
        // empty element.
        if (result != E_NOINTERFACE)
            xml::Check(result);
    }
    return std::make_unique<MicrosoftDomNode>(node.Get());
}

void MicrosoftDomElement::setAttribute(const CVString& name, const CVString& value)
{
    // The variant below borrows this string, which must outlive the call; clearing the variant as
    // well would free it twice.
    const xml::UniqueBstr text = xml::MakeBstr(value);
    VARIANT argument;
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = text.Get();
    xml::Check(Held()->setAttribute(xml::MakeBstr(name).Get(), argument));
}

void MicrosoftDomElement::appendTextChild(XmlDomText& text)
{
    // A text object of another implementation is ignored without an error.
    const auto* const ours = dynamic_cast<MicrosoftDomText*>(&text);
    if (!ours)
        return;
    win32::ComPtr<IXMLDOMNode> appended;
    xml::Check(Held()->appendChild(ours->GetInterface(), appended.Put()));
}

std::unique_ptr<XmlDomElement> MicrosoftDomElement::appendElementChild(XmlDomElement& child)
{
    // The exact match of types is what makes the static_cast below valid. On a mismatch nothing is
    // appended, and the empty result is the only sign of it.
    if (typeid(child) != typeid(*this))
        return std::make_unique<MicrosoftDomElement>();
    win32::ComPtr<IXMLDOMNode> appended;
    xml::Check(Held()->appendChild(static_cast<MicrosoftDomElement&>(child).m_pElement, appended.Put()));
    win32::ComPtr<IXMLDOMElement> element;
    // The service returns the child as a plain node, so its element interface has to be asked for;
    // a null node or E_NOINTERFACE gives an empty element.
    const HRESULT result = appended ? appended->QueryInterface(xml::kiidXmlDomElement, element.PutVoid()) : S_OK;
    if (result != E_NOINTERFACE)
        xml::Check(result);
    return std::make_unique<MicrosoftDomElement>(element.Get());
}

MicrosoftDomText::MicrosoftDomText(IXMLDOMText* text) : m_pText(xml::AddReference(text)) {}

MicrosoftDomText::~MicrosoftDomText()
{
    xml::ReleaseReference(m_pText);
}
