/*
 * Builds searches, text and attribute access, element counts and a regrouping of children from the
 * virtual operations of a node. Work on direct children steps from sibling to sibling until a node
 * is not valid. Work at any depth goes through ElementWalk, which keeps its own stack, so a deep
 * document does not use up the call stack.
 */
#include "utilities/utilitiesdll/foundation/internal/Trimmed.h"
#include "utilities/xmlparser/XmlDom.h"

#include <comdef.h>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace
{

bool IsNamed(XmlDomNode& node, const wchar_t* name)
{
    return Trimmed(node.getNodeName()) == name;
}

// A walk of the elements below a node in document order, deep documents included. The caller decides at each element
// whether its children are visited next.
class ElementWalk
{
public:
    explicit ElementWalk(XmlDomNode& root) { m_oLevels.push_back(root.getFirstChild()); }

    // The next element, or null at the end.
    std::unique_ptr<XmlDomNode> Next()
    {
        while (!m_oLevels.empty())
        {
            std::unique_ptr<XmlDomNode>& current = m_oLevels.back();
            if (!current->isValid())
            {
                m_oLevels.pop_back();
                continue;
            }
            // The level moves on to the sibling before the node is returned, so Descend can add a
            // deeper level without losing the place. For a with children b and c, followed by d,
            // the level holds d when a is returned; Descend adds b, and the order is a, b, c, d.
            std::unique_ptr<XmlDomNode> node = std::move(current);
            current = node->getNextSibling();
            if (node->isElementNode())
                return node;
        }
        return nullptr;
    }

    // Visits the element's children before its next sibling.
    void Descend(XmlDomNode& element)
    {
        // Must be called before the next call of Next, or the children would come after later
        // siblings.
        if (element.getChildNodeCount() > 0)
            m_oLevels.push_back(element.getFirstChild());
    }

private:
    // One entry for each open depth, the deepest last, holding the next node to look at there. A
    // node that is not valid marks a finished level, which Next removes.
    std::vector<std::unique_ptr<XmlDomNode>> m_oLevels;
};

// Returns null, not an empty node, when no child is a text, so callers test the pointer itself.
std::unique_ptr<XmlDomNode> FirstTextChild(XmlDomNode& node)
{
    for (auto child = node.getFirstChild(); child->isValid(); child = child->getNextSibling())
    {
        if (child->isTextNode())
            return child;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNode(const CVString& name)
{
    for (auto child = getFirstChild(); child->isValid(); child = child->getNextSibling())
    {
        if (child->isElementNode() && IsNamed(*child, name))
            return child;
    }
    return createEmptyNode();
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursive(const CVString& name, int occurrence)
{
    return FindNamedChildElementNodeRecursivePrivate(name, occurrence);
}

// Counts the occurrence down at each match and returns the element that meets zero: with 1, the
// first match lowers it to 0 and the second is returned. The caller's variable is changed, which
// for the public method is its own copy.
std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursivePrivate(const CVString& name, int& occurrence)
{
    ElementWalk walk(*this);
    while (std::unique_ptr<XmlDomNode> element = walk.Next())
    {
        if (!IsNamed(*element, name))
            walk.Descend(*element);
        else if (occurrence == 0)
            return element;
        else
            --occurrence;
    }
    return createEmptyNode();
}

CVString XmlDomNode::GetTextValue()
{
    const std::unique_ptr<XmlDomNode> text = FirstTextChild(*this);
    return text ? text->getNodeValue() : CVString();
}

bool XmlDomNode::SetTextValue(const CVString& text)
{
    const std::unique_ptr<XmlDomNode> child = FirstTextChild(*this);
    if (!child)
        return false;
    child->setNodeValue(text);
    return true;
}

long XmlDomNode::GetLongValue()
{
    // Without a text child the text is empty and the result is 0, the same as for a stored 0.
    return ::_wtol(GetTextValue());
}

bool XmlDomNode::SetLongValue(long& value)
{
    return SetTextValue(CVString::FormatString(L"%ld", value));
}

bool XmlDomNode::GetAttribute(const CVString& name, CVString& value)
{
    const std::unique_ptr<XmlDomNode> item = getAttributes()->getNamedItem(name);
    if (!item->isValid())
        return false;
    value = item->getNodeValue();
    return true;
}

unsigned int XmlDomNode::GetNumberOfElementNodes(const wchar_t* name)
{
    unsigned int count = 0;
    for (auto child = getFirstChild(); child->isValid(); child = child->getNextSibling())
    {
        if (child->isElementNode() && (!name || IsNamed(*child, name)))
            ++count;
    }
    return count;
}

unsigned int XmlDomNode::GetNumberOfElementNodesRecursive(const wchar_t* name)
{
    unsigned int count = 0;
    ElementWalk walk(*this);
    while (std::unique_ptr<XmlDomNode> element = walk.Next())
    {
        if (!name || IsNamed(*element, name))
            ++count;
        walk.Descend(*element);
    }
    return count;
}

void XmlDomNode::insertNodeBetweenThisAndItsChildren(XmlDomNode& newParent)
{
    // The children are removed one by one, so a parent that cannot take them would lose them.
    if (!newParent.isValid() || typeid(newParent) != typeid(*createEmptyNode()))
        return;
    // The new parent is detached first; otherwise the loop below would meet it among the children
    // and try to append it to itself.
    try
    {
        removeChild(newParent);
    }
    catch (const _com_error&)
    {
        // Not a child of this node: the service refuses to remove it.
    }
    // Asks for the first child afresh each time, because a removed child no longer leads to its
    // former siblings. Taking from the front and appending at the back keeps the order.
    for (auto child = getFirstChild(); child->isValid(); child = getFirstChild())
        newParent.appendChild(*removeChild(*child));
    appendChild(newParent);
}
