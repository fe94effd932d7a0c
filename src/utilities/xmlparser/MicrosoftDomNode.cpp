/*
 * Wraps a node of the service for walking, reading and changing the tree, and converts the
 * service's variants to text. Results come back as new wrappers with references of their own, and
 * a null result becomes an empty wrapper, so callers test isValid to find the end of a walk.
 * Methods that need the service go through Held and throw on an empty node. A child to append or
 * remove must have the same dynamic type as this node.
 */
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/MicrosoftDom.h"

#include <typeinfo>

namespace
{

// The wrapper adds its own reference, so the caller's pointer still releases the one it got from
// the service.
std::unique_ptr<XmlDomNode> Wrapped(const win32::ComPtr<IXMLDOMNode>& node)
{
    return std::make_unique<MicrosoftDomNode>(node.Get());
}

} // namespace

CVString VariantToCVString(VARIANT& value)
{
    // Set up before anything can return or throw, so the value is cleared on each way out, also
    // when the conversion fails.
    const win32::ScopeExit clear([&] { ::VariantClear(&value); });
    if (V_VT(&value) == VT_NULL)
        return {};
    VARIANT text;
    ::VariantInit(&text);
    // The text goes into a second variant, which leaves the original intact for the clearing
    // above. A VT_I4 of 42 becomes "42".
    xml::Check(::VariantChangeType(&text, &value, 0, VT_BSTR));
    // Takes over the converted string, which is why the variant text is not cleared as well.
    const xml::UniqueBstr owned(V_BSTR(&text));
    return xml::TextOf(owned.Get());
}

MicrosoftDomNode::MicrosoftDomNode(IXMLDOMNode* node) : m_pNode(xml::AddReference(node)) {}

MicrosoftDomNode::~MicrosoftDomNode()
{
    xml::ReleaseReference(m_pNode);
}

IXMLDOMNode* MicrosoftDomNode::Held() const
{
    return xml::Held(m_pNode);
}

int MicrosoftDomNode::NodeType() const
{
    // Starts as a type that matches neither isElementNode nor isTextNode.
    DOMNodeType type = NODE_INVALID;
    xml::Check(Held()->get_nodeType(&type));
    return type;
}

unsigned int MicrosoftDomNode::getChildNodeCount()
{
    // Counts direct children of any type, text nodes included, but not deeper descendants; a null
    // list counts as 0.
    win32::ComPtr<IXMLDOMNodeList> children;
    xml::Check(Held()->get_childNodes(children.Put()));
    long count = 0;
    if (children)
        xml::Check(children->get_length(&count));
    return static_cast<unsigned int>(count);
}

CVString MicrosoftDomNode::getNodeName()
{
    xml::UniqueBstr name;
    xml::Check(Held()->get_nodeName(name.Put()));
    return xml::TextOf(name.Get());
}

CVString MicrosoftDomNode::getNodeValue()
{
    VARIANT value;
    ::VariantInit(&value);
    // A node without a value, such as an element, yields VT_NULL and so reads the same as one
    // whose value is an empty string.
    xml::Check(Held()->get_nodeValue(&value));
    return VariantToCVString(value);
}

void MicrosoftDomNode::setNodeValue(const CVString& value)
{
    // Owns the string while the variant borrows it, so the variant is not cleared after the call.
    const xml::UniqueBstr text = xml::MakeBstr(value);
    VARIANT argument;
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = text.Get();
    xml::Check(Held()->put_nodeValue(argument));
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getFirstChild()
{
    win32::ComPtr<IXMLDOMNode> child;
    xml::Check(Held()->get_firstChild(child.Put()));
    return Wrapped(child);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNextSibling()
{
    win32::ComPtr<IXMLDOMNode> sibling;
    xml::Check(Held()->get_nextSibling(sibling.Put()));
    return Wrapped(sibling);
}

std::unique_ptr<XmlDomNamedNodeMap> MicrosoftDomNode::getAttributes()
{
    win32::ComPtr<IXMLDOMNamedNodeMap> map;
    // A null map, as for a node type that has no attributes, becomes an empty map object whose
    // length is 0.
    xml::Check(Held()->get_attributes(map.Put()));
    return std::make_unique<MicrosoftDomNamedNodeMap>(map.Get());
}

bool MicrosoftDomNode::isElementNode()
{
    return NodeType() == NODE_ELEMENT;
}

bool MicrosoftDomNode::isValid()
{
    return m_pNode != nullptr;
}

CVString MicrosoftDomNode::getDisplayText()
{
    // Does not ask the service, so it answers with empty text even for an empty node.
    return {};
}

bool MicrosoftDomNode::isTextNode()
{
    return NodeType() == NODE_TEXT;
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::appendChild(XmlDomNode& child)
{
    // The cast below relies on this exact match. A node of another type is not appended, and the
    // caller can tell by the invalid node it gets back.
    if (typeid(child) != typeid(*this))
        return createEmptyNode();
    win32::ComPtr<IXMLDOMNode> appended;
    xml::Check(Held()->appendChild(static_cast<MicrosoftDomNode&>(child).m_pNode, appended.Put()));
    return Wrapped(appended);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::removeChild(XmlDomNode& child)
{
    // The same rule as in appendChild: on a mismatch the tree stays unchanged and the result is an
    // empty node.
    if (typeid(child) != typeid(*this))
        return createEmptyNode();
    win32::ComPtr<IXMLDOMNode> removed;
    // The wrapper returned for the removed node holds a reference, so the node lives on outside
    // the tree and can be appended again.
    xml::Check(Held()->removeChild(static_cast<MicrosoftDomNode&>(child).m_pNode, removed.Put()));
    return Wrapped(removed);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::cloneNode(bool deep)
{
    // The clone has no parent until it is appended somewhere; deep decides whether its descendants
    // are copied too.
    win32::ComPtr<IXMLDOMNode> clone;
    xml::Check(Held()->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, clone.Put()));
    return Wrapped(clone);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::createEmptyNode()
{
    return std::make_unique<MicrosoftDomNode>();
}
