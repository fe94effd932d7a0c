#pragma once

// The document model over the system XML service (the DOM of MSXML 3.0, through COM). Each object holds at most one
// interface pointer of the service, with a reference of its own; an empty object holds none. See XmlDom.h for what
// the operations promise.

#include "utilities/xmlparser/XmlDom.h"

#include <windows.h>

struct IStream;
struct IXMLDOMDocument2;
struct IXMLDOMElement;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMNode;
struct IXMLDOMParseError;
struct IXMLDOMText;
struct tagVARIANT;

// The text of a value: empty for VT_NULL, else the system's conversion to a BSTR. The value is cleared afterwards.
// A failed conversion throws _com_error.
Q4UTIL_API CVString VariantToCVString(tagVARIANT& value);

class Q4UTIL_API MicrosoftDomDocument : public XmlDomDocument
{
public:
    explicit MicrosoftDomDocument(IXMLDOMDocument2* document = nullptr);
    MicrosoftDomDocument(const MicrosoftDomDocument&) = delete;
    MicrosoftDomDocument& operator=(const MicrosoftDomDocument&) = delete;
    ~MicrosoftDomDocument() override;

    std::unique_ptr<XmlDomElement> getDocumentElement() override;
    std::unique_ptr<XmlDomElement> createElement(const CVString& name) override;
    std::unique_ptr<XmlDomText> createTextNode(const CVString& text) override;

    // ---- For the parser. They throw _com_error for an empty document; otherwise they return the service's result.

    IXMLDOMDocument2* GetInterface() const { return m_pDocument; }
    // A new reference for the caller to release.
    HRESULT GetParseError(IXMLDOMParseError** error) const;
    // async false; resolveExternals and validateOnParse as asked.
    HRESULT SetLoadProperties(bool validate) const;
    HRESULT LoadFromStream(IStream* stream, short* success) const;
    HRESULT SaveToStream(IStream* stream) const;
    // Checks the document against its type; the error code is that of the parse error, 0 when there is none.
    HRESULT Validate(long* errorCode) const;
    // The code of the last load's parse error; 0 when there is none.
    long ParseErrorCode() const;
    bool HasDocumentType() const;

private:
    IXMLDOMDocument2* Held() const;

    IXMLDOMDocument2* m_pDocument;
};

class Q4UTIL_API MicrosoftDomElement : public XmlDomElement
{
public:
    explicit MicrosoftDomElement(IXMLDOMElement* element = nullptr);
    MicrosoftDomElement(const MicrosoftDomElement&) = delete;
    MicrosoftDomElement& operator=(const MicrosoftDomElement&) = delete;
    ~MicrosoftDomElement() override;

    bool isValid() override;
    std::unique_ptr<XmlDomNode> getNode() override;
    void setAttribute(const CVString& name, const CVString& value) override;
    void appendTextChild(XmlDomText& text) override;
    std::unique_ptr<XmlDomElement> appendElementChild(XmlDomElement& child) override;

private:
    IXMLDOMElement* Held() const;

    IXMLDOMElement* m_pElement;
};

class Q4UTIL_API MicrosoftDomNode : public XmlDomNode
{
public:
    explicit MicrosoftDomNode(IXMLDOMNode* node = nullptr);
    MicrosoftDomNode(const MicrosoftDomNode&) = delete;
    MicrosoftDomNode& operator=(const MicrosoftDomNode&) = delete;
    ~MicrosoftDomNode() override;

    unsigned int getChildNodeCount() override;
    CVString getNodeName() override;
    CVString getNodeValue() override;
    void setNodeValue(const CVString& value) override;
    std::unique_ptr<XmlDomNode> getFirstChild() override;
    std::unique_ptr<XmlDomNode> getNextSibling() override;
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() override;
    bool isElementNode() override;
    bool isValid() override;
    CVString getDisplayText() override;
    bool isTextNode() override;
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) override;
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) override;
    std::unique_ptr<XmlDomNode> cloneNode(bool deep) override;
    std::unique_ptr<XmlDomNode> createEmptyNode() override;

private:
    IXMLDOMNode* Held() const;
    int NodeType() const;

    IXMLDOMNode* m_pNode;
};

class Q4UTIL_API MicrosoftDomNamedNodeMap : public XmlDomNamedNodeMap
{
public:
    explicit MicrosoftDomNamedNodeMap(IXMLDOMNamedNodeMap* map = nullptr);
    MicrosoftDomNamedNodeMap(const MicrosoftDomNamedNodeMap&) = delete;
    MicrosoftDomNamedNodeMap& operator=(const MicrosoftDomNamedNodeMap&) = delete;
    ~MicrosoftDomNamedNodeMap() override;

    std::unique_ptr<XmlDomNode> getNamedItem(const CVString& name) override;
    unsigned int getLength() override;
    CVString getItemName(unsigned int index) override;
    CVString getNamedItemValue(const CVString& name) override;
    CVString getItemValue(unsigned int index) override;
    bool getItemNameAndValue(unsigned int index, CVString& name, CVString& value) override;
    bool hasItems() override;

private:
    IXMLDOMNamedNodeMap* Held() const;

    IXMLDOMNamedNodeMap* m_pMap;
};

class Q4UTIL_API MicrosoftDomText : public XmlDomText
{
public:
    explicit MicrosoftDomText(IXMLDOMText* text = nullptr);
    MicrosoftDomText(const MicrosoftDomText&) = delete;
    MicrosoftDomText& operator=(const MicrosoftDomText&) = delete;
    ~MicrosoftDomText() override;

    IXMLDOMText* GetInterface() const { return m_pText; }

private:
    IXMLDOMText* m_pText;
};
