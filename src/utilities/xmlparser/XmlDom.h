#pragma once

// The XML document model that callers walk and build, whatever XML service stands behind it.
//
// Every object handed out is new and belongs to the caller; it holds its own reference to the service's object, so
// several objects may show the same node, and a change through one is seen through all. A search that finds nothing
// gives an empty object (isValid false), never null. Objects belong to the thread whose COM apartment made the
// document. An operation on an empty object, or a call that the service refuses, throws the service's error
// (_com_error with E_POINTER for an empty object); none catches it.

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>

class XmlDomElement;
class XmlDomNamedNodeMap;
class XmlDomText;

class Q4UTIL_API XmlDomDocument
{
public:
    virtual ~XmlDomDocument() = default;

    // The root element; empty when the document has none.
    virtual std::unique_ptr<XmlDomElement> getDocumentElement() = 0;
    // A new element or text of the document, not yet placed in the tree.
    virtual std::unique_ptr<XmlDomElement> createElement(const CVString& name) = 0;
    virtual std::unique_ptr<XmlDomText> createTextNode(const CVString& text) = 0;
};

class XmlDomNode;

class Q4UTIL_API XmlDomElement
{
public:
    virtual ~XmlDomElement() = default;

    virtual bool isValid() = 0;
    // The same element seen as a node; empty for an empty element.
    virtual std::unique_ptr<XmlDomNode> getNode() = 0;
    virtual void setAttribute(const CVString& name, const CVString& value) = 0;
    // Appends the text as the last child; a text of another implementation is ignored.
    virtual void appendTextChild(XmlDomText& text) = 0;
    // Appends the element as the last child and returns it; an element of another implementation is not appended,
    // and the result is empty.
    virtual std::unique_ptr<XmlDomElement> appendElementChild(XmlDomElement& child) = 0;
};

class Q4UTIL_API XmlDomNode
{
public:
    virtual ~XmlDomNode() = default;

    virtual unsigned int getChildNodeCount() = 0;
    virtual CVString getNodeName() = 0;
    // Empty for a node without a value, such as an element.
    virtual CVString getNodeValue() = 0;
    virtual void setNodeValue(const CVString& value) = 0;
    // Empty objects when there is no such child, sibling or map.
    virtual std::unique_ptr<XmlDomNode> getFirstChild() = 0;
    virtual std::unique_ptr<XmlDomNode> getNextSibling() = 0;
    virtual std::unique_ptr<XmlDomNamedNodeMap> getAttributes() = 0;
    virtual bool isElementNode() = 0;
    virtual bool isValid() = 0;
    // Always empty.
    virtual CVString getDisplayText() = 0;
    // True for text only: CDATA sections and comments are not text nodes.
    virtual bool isTextNode() = 0;
    // With a node of another implementation nothing happens and the result is empty.
    virtual std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) = 0;
    virtual std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) = 0;
    virtual std::unique_ptr<XmlDomNode> cloneNode(bool deep) = 0;
    // A node of this implementation that holds nothing.
    virtual std::unique_ptr<XmlDomNode> createEmptyNode() = 0;

    // ---- Built on the operations above
    //
    // They walk the direct children up to the first one that is not valid. A child's name is compared, case
    // included, once white space is cut from its ends; the name asked for is taken as it is.

    // The first child element of that name, else an empty node.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNode(const CVString& name);
    // The element of that name with that zero-based occurrence, in document order. Below a matching element no
    // search is made; below an element of another name it is.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursive(const CVString& name, int occurrence);

    // The value of the first text child; empty when there is none.
    CVString GetTextValue();
    // Sets the value of the first text child; false, with nothing made, when there is none.
    bool SetTextValue(const CVString& text);
    // The text read as _wtol reads it.
    long GetLongValue();
    bool SetLongValue(long& value);

    // The attribute's value; false, with the value unchanged, when there is no such attribute. A node without an
    // attribute map, such as a text, throws.
    bool GetAttribute(const CVString& name, CVString& value);

    // The number of child elements of that name; null counts every child element.
    unsigned int GetNumberOfElementNodes(const wchar_t* name);
    // The same, at any depth, below matching elements too.
    unsigned int GetNumberOfElementNodesRecursive(const wchar_t* name);

    // Makes the new parent this node's only child, holding all former children in their order. A parent that is
    // empty or of another implementation changes nothing; one that is already a child keeps its own children first.
    void insertNodeBetweenThisAndItsChildren(XmlDomNode& newParent);

protected:
    std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursivePrivate(const CVString& name, int& occurrence);
};

// The attributes of a node.
class Q4UTIL_API XmlDomNamedNodeMap
{
public:
    virtual ~XmlDomNamedNodeMap() = default;

    // Empty when there is no such attribute.
    virtual std::unique_ptr<XmlDomNode> getNamedItem(const CVString& name) = 0;
    virtual unsigned int getLength() = 0;
    // Empty for an index, taken unsigned, beyond the last.
    virtual CVString getItemName(unsigned int index) = 0;
    // Empty for a blank name or a missing attribute.
    virtual CVString getNamedItemValue(const CVString& name) = 0;
    virtual CVString getItemValue(unsigned int index) = 0;
    // True when the index names an attribute.
    virtual bool getItemNameAndValue(unsigned int index, CVString& name, CVString& value) = 0;
    virtual bool hasItems() = 0;
};

class Q4UTIL_API XmlDomText
{
public:
    virtual ~XmlDomText() = default;
};
