/*
 * Answers in-process requests for one COM class with a wrapped copy of the real SAX reader. The
 * registered class object passes each creation to the real one in msxml3.dll and wraps the reader
 * it gets, and that wrapper in turn wraps each content handler given to it. Events then run from
 * the real reader through the handler wrapper to the caller's handler, with the locator held back.
 * Every wrapper owns one reference to the object behind it and drops it in its destructor, so
 * releasing the outermost object unwinds the chain.
 */
#include "SaxReaderStandIn.h"

#include "utilities/utilitiesdll/win32/Module.h"

#include <msxml2.h>
#include <stdexcept>

namespace
{

constexpr CLSID kclsidSaxXmlReader30 = {0x079AA557, 0x4A18, 0x424A, {0x8E, 0xEE, 0xE3, 0x9F, 0x0A, 0x8D, 0x41, 0xB9}};
constexpr IID kiidSaxXmlReader = {0xA4F96ED0, 0xF829, 0x476E, {0x81, 0xC0, 0xCD, 0xC7, 0xBD, 0x2A, 0x08, 0x02}};
constexpr IID kiidSaxContentHandler = {0x1545CDFA, 0x9E4E, 0x4497, {0xA8, 0xA4, 0x2B, 0xF7, 0xD0, 0x11, 0x2C, 0x44}};

// Reference counting for a stand-in that answers for one interface besides IUnknown.
template <class Interface>
class Counted : public Interface
{
public:
    Counted(const IID& id) : m_oId(id) {}
    // Release deletes through this template, so the destructor must be virtual for the derived
    // classes to release what they wrap.
    virtual ~Counted() = default;

    HRESULT WINAPI QueryInterface(const IID& id, void** out) override
    {
        // The wrapped object is not asked for other interfaces: a pointer from it would bypass the
        // wrapper and have an identity of its own under COM's rules.
        if (id != IID_IUnknown && id != m_oId)
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return ++m_ulReferences; }
    ULONG WINAPI Release() override
    {
        // The count is copied first because the member is gone once the object has deleted itself.
        const ULONG left = --m_ulReferences;
        if (left == 0)
            delete this;
        return left;
    }

private:
    IID m_oId;
    // A new object already carries its creator's reference. The creator must call Release after
    // handing the object on, or it never dies.
    ULONG m_ulReferences = 1;
};

class LocatorAccepting : public Counted<ISAXContentHandler>
{
public:
    explicit LocatorAccepting(ISAXContentHandler* real) : Counted(kiidSaxContentHandler), m_pReal(real)
    {
        // The caller keeps its own reference to the handler, so the wrapper takes another one.
        m_pReal->AddRef();
    }
    ~LocatorAccepting() override { m_pReal->Release(); }

    // The call ends here with success. The real handler never learns of the locator, and a failure
    // code from it would stop the parse.
    HRESULT WINAPI putDocumentLocator(ISAXLocator*) override { return S_OK; }
    HRESULT WINAPI startDocument() override { return m_pReal->startDocument(); }
    HRESULT WINAPI endDocument() override { return m_pReal->endDocument(); }
    HRESULT WINAPI startPrefixMapping(const wchar_t* prefix, int prefixLength, const wchar_t* uri,
                                      int uriLength) override
    {
        return m_pReal->startPrefixMapping(prefix, prefixLength, uri, uriLength);
    }
    HRESULT WINAPI endPrefixMapping(const wchar_t* prefix, int prefixLength) override
    {
        return m_pReal->endPrefixMapping(prefix, prefixLength);
    }
    HRESULT WINAPI startElement(const wchar_t* uri, int uriLength, const wchar_t* local, int localLength,
                                const wchar_t* name, int nameLength, ISAXAttributes* attributes) override
    {
        return m_pReal->startElement(uri, uriLength, local, localLength, name, nameLength, attributes);
    }
    HRESULT WINAPI endElement(const wchar_t* uri, int uriLength, const wchar_t* local, int localLength,
                              const wchar_t* name, int nameLength) override
    {
        return m_pReal->endElement(uri, uriLength, local, localLength, name, nameLength);
    }
    HRESULT WINAPI characters(const wchar_t* text, int length) override { return m_pReal->characters(text, length); }
    HRESULT WINAPI ignorableWhitespace(const wchar_t* text, int length) override
    {
        return m_pReal->ignorableWhitespace(text, length);
    }
    HRESULT WINAPI processingInstruction(const wchar_t* target, int targetLength, const wchar_t* data,
                                         int dataLength) override
    {
        return m_pReal->processingInstruction(target, targetLength, data, dataLength);
    }
    HRESULT WINAPI skippedEntity(const wchar_t* name, int length) override
    {
        return m_pReal->skippedEntity(name, length);
    }

private:
    ISAXContentHandler* m_pReal;
};

class Reader : public Counted<ISAXXMLReader>
{
public:
    // Takes over the reference that the creation of the real reader returned, hence no AddRef
    // here, unlike in the handler wrapper.
    explicit Reader(ISAXXMLReader* real) : Counted(kiidSaxXmlReader), m_pReal(real) {}
    ~Reader() override { m_pReal->Release(); }

    HRESULT WINAPI putContentHandler(ISAXContentHandler* handler) override
    {
        // Null clears the handler and must stay null, since the wrapper calls AddRef on its
        // argument at once.
        if (!handler)
            return m_pReal->putContentHandler(nullptr);
        // The wrapper starts at one reference and the real reader adds its own when it keeps it,
        // so the count goes 1, 2, 1 and the reader becomes the sole owner. If the reader refuses
        // it, the count goes 1, 0 and the wrapper lets go of the handler as well.
        auto* const wrapper = new LocatorAccepting(handler);
        const HRESULT result = m_pReal->putContentHandler(wrapper);
        wrapper->Release();
        return result;
    }

    HRESULT WINAPI getFeature(const wchar_t* name, VARIANT_BOOL* value) override
    {
        return m_pReal->getFeature(name, value);
    }
    HRESULT WINAPI putFeature(const wchar_t* name, VARIANT_BOOL value) override
    {
        return m_pReal->putFeature(name, value);
    }
    HRESULT WINAPI getProperty(const wchar_t* name, VARIANT* value) override
    {
        return m_pReal->getProperty(name, value);
    }
    HRESULT WINAPI putProperty(const wchar_t* name, VARIANT value) override
    {
        return m_pReal->putProperty(name, value);
    }
    HRESULT WINAPI getEntityResolver(ISAXEntityResolver** out) override { return m_pReal->getEntityResolver(out); }
    HRESULT WINAPI putEntityResolver(ISAXEntityResolver* in) override { return m_pReal->putEntityResolver(in); }
    // Yields what the real reader holds, which is the wrapper and not the pointer passed to
    // putContentHandler.
    HRESULT WINAPI getContentHandler(ISAXContentHandler** out) override { return m_pReal->getContentHandler(out); }
    HRESULT WINAPI getDTDHandler(ISAXDTDHandler** out) override { return m_pReal->getDTDHandler(out); }
    HRESULT WINAPI putDTDHandler(ISAXDTDHandler* in) override { return m_pReal->putDTDHandler(in); }
    HRESULT WINAPI getErrorHandler(ISAXErrorHandler** out) override { return m_pReal->getErrorHandler(out); }
    HRESULT WINAPI putErrorHandler(ISAXErrorHandler* in) override { return m_pReal->putErrorHandler(in); }
    HRESULT WINAPI getBaseURL(const wchar_t** out) override { return m_pReal->getBaseURL(out); }
    HRESULT WINAPI putBaseURL(const wchar_t* in) override { return m_pReal->putBaseURL(in); }
    HRESULT WINAPI getSecureBaseURL(const wchar_t** out) override { return m_pReal->getSecureBaseURL(out); }
    HRESULT WINAPI putSecureBaseURL(const wchar_t* in) override { return m_pReal->putSecureBaseURL(in); }
    HRESULT WINAPI parse(VARIANT input) override { return m_pReal->parse(input); }
    HRESULT WINAPI parseURL(const wchar_t* url) override { return m_pReal->parseURL(url); }

private:
    ISAXXMLReader* m_pReal;
};

class Factory : public Counted<IClassFactory>
{
public:
    Factory() : Counted(IID_IClassFactory)
    {
        const auto getClassObject = win32::FindFunction<HRESULT WINAPI(const CLSID&, const IID&, void**)>(
            ::LoadLibraryW(L"msxml3.dll"), "DllGetClassObject");
        // Throwing here skips the destructor, so a null m_pReal is not released.
        if (!getClassObject ||
            FAILED(getClassObject(kclsidSaxXmlReader30, IID_IClassFactory, reinterpret_cast<void**>(&m_pReal))))
            throw std::runtime_error("the service's SAX reader is missing");
    }
    ~Factory() override { m_pReal->Release(); }

    HRESULT WINAPI CreateInstance(IUnknown* outer, const IID& id, void** out) override
    {
        *out = nullptr;
        ISAXXMLReader* real = nullptr;
        // The real reader is requested by its own interface, whatever the caller asked for; the
        // wrapper needs that type.
        HRESULT result = m_pReal->CreateInstance(outer, kiidSaxXmlReader, reinterpret_cast<void**>(&real));
        if (FAILED(result))
            return result;
        auto* const reader = new Reader(real);
        // On success the caller's reference makes the count 2 and Release leaves 1. For an
        // unsupported interface the count falls from 1 to 0, which destroys the wrapper and the
        // real reader, and the caller gets the error with a null pointer.
        result = reader->QueryInterface(id, out);
        reader->Release();
        return result;
    }
    HRESULT WINAPI LockServer(BOOL) override { return S_OK; }

private:
    IClassFactory* m_pReal = nullptr;
};

} // namespace

ForgivingSaxReader::ForgivingSaxReader()
{
    auto* const factory = new Factory();
    // REGCLS_MULTIPLEUSE lets the one factory serve any number of creations until it is revoked.
    const HRESULT result =
        ::CoRegisterClassObject(kclsidSaxXmlReader30, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_ulCookie);
    // COM holds its own reference after a successful registration. After a failed one this call
    // deletes the factory, so it must come before the throw.
    factory->Release();
    if (FAILED(result))
        throw std::runtime_error("the stand-in reader cannot be registered");
}

// Revoking drops COM's reference to the factory. Readers already created live on, as they hold the
// real reader and not the factory.
ForgivingSaxReader::~ForgivingSaxReader()
{
    ::CoRevokeClassObject(m_ulCookie);
}
