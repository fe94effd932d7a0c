/*
 * Reads a node's attributes by name or by position. A value is looked up by position in two steps:
 * getItemName turns the index into a name, and getNamedItemValue fetches the value under that
 * name. An empty map reads as one without items, except in getNamedItem, which throws for it
 * through Held.
 */
#include "utilities/utilitiesdll/foundation/internal/Trimmed.h"
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/MicrosoftDom.h"

MicrosoftDomNamedNodeMap::MicrosoftDomNamedNodeMap(IXMLDOMNamedNodeMap* map) : m_pMap(xml::AddReference(map)) {}

MicrosoftDomNamedNodeMap::~MicrosoftDomNamedNodeMap()
{
    xml::ReleaseReference(m_pMap);
}

IXMLDOMNamedNodeMap* MicrosoftDomNamedNodeMap::Held() const
{
    return xml::Held(m_pMap);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNamedNodeMap::getNamedItem(const CVString& name)
{
    win32::ComPtr<IXMLDOMNode> item;
    xml::Check(Held()->getNamedItem(xml::MakeBstr(name).Get(), item.Put()));
    return std::make_unique<MicrosoftDomNode>(item.Get());
}

unsigned int MicrosoftDomNamedNodeMap::getLength()
{
    long length = 0;
    if (m_pMap)
        xml::Check(m_pMap->get_length(&length));
    return static_cast<unsigned int>(length);
}

CVString MicrosoftDomNamedNodeMap::getItemName(unsigned int index)
{
    // An empty map has length 0, so this test also keeps the null pointer from being used below.
    // With three items, index 3 already gives an empty name.
    if (index >= getLength())
        return {};
    win32::ComPtr<IXMLDOMNode> item;
    xml::Check(m_pMap->get_item(static_cast<long>(index), item.Put()));
    return item ? MicrosoftDomNode(item.Get()).getNodeName() : CVString();
}

CVString MicrosoftDomNamedNodeMap::getNamedItemValue(const CVString& name)
{
    // Answers before getNamedItem, which would throw for an empty map; a blank name never reaches
    // the service.
    if (!m_pMap || Trimmed(name).IsEmpty())
        return {};
    const std::unique_ptr<XmlDomNode> item = getNamedItem(name);
    // An empty node must be ruled out first, since getNodeValue throws on one.
    return item->isValid() ? item->getNodeValue() : CVString();
}

CVString MicrosoftDomNamedNodeMap::getItemValue(unsigned int index)
{
    return getNamedItemValue(getItemName(index));
}

bool MicrosoftDomNamedNodeMap::getItemNameAndValue(unsigned int index, CVString& name, CVString& value)
{
    // An index out of range empties both outputs and returns false; an item whose value is empty
    // still returns true.
    name = getItemName(index);
    value = getNamedItemValue(name);
    return !Trimmed(name).IsEmpty();
}

bool MicrosoftDomNamedNodeMap::hasItems()
{
    return getLength() > 0;
}
