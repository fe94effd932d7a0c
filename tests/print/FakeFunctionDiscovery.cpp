#include "FakeFunctionDiscovery.h"

#include <gtest/gtest.h>

namespace
{

long s_lReferences = 0;
std::vector<FakeProperty> s_vProperties;
CVString s_csCategory;
CVString s_csIdentity;
std::optional<fd::PropertyConstraint> s_oConstraint;

// One interface, counted; it frees itself at its last release.
template <class Interface>
class Counted : public Interface
{
public:
    Counted() { ++s_lReferences; }
    virtual ~Counted() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ++s_lReferences;
        return static_cast<ULONG>(++m_lReferences);
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        --s_lReferences;
        const long left = --m_lReferences;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

private:
    long m_lReferences = 1;
};

PROPVARIANT ValueOf(const FakeProperty& property)
{
    PROPVARIANT value{};
    const auto copy = [](const CVString& text) {
        const size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
        auto* out = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
        memcpy(out, text.GetLpcwstr(), bytes);
        return out;
    };
    if (!property.asVector)
    {
        value.vt = VT_LPWSTR;
        value.pwszVal = property.texts.empty() ? nullptr : copy(property.texts[0]);
        return value;
    }
    value.vt = VT_VECTOR | VT_LPWSTR;
    value.calpwstr.cElems = static_cast<ULONG>(property.texts.size());
    value.calpwstr.pElems = static_cast<wchar_t**>(::CoTaskMemAlloc(sizeof(wchar_t*) * (property.texts.size() + 1)));
    for (size_t index = 0; index < property.texts.size(); ++index)
        value.calpwstr.pElems[index] = copy(property.texts[index]);
    return value;
}

class Store final : public Counted<IPropertyStore>
{
public:
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override
    {
        *count = static_cast<DWORD>(s_vProperties.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override
    {
        if (index >= s_vProperties.size())
            return E_INVALIDARG;
        *key = {fd::kguidPnpxProperties, s_vProperties[index].id};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override
    {
        PropVariantInit(value);
        for (const FakeProperty& property : s_vProperties)
            if (IsEqualGUID(key.fmtid, fd::kguidPnpxProperties) && key.pid == property.id)
                *value = ValueOf(property);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }
};

class Instance final : public Counted<fd::IFunctionInstance>
{
public:
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetID(WCHAR**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProviderInstanceID(WCHAR**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) override
    {
        EXPECT_EQ(access, DWORD{STGM_READ});
        *store = new Store;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCategory(WCHAR**, WCHAR**) override { return E_NOTIMPL; }
};

class Collection final : public Counted<fd::IFunctionInstanceCollection>
{
public:
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override
    {
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Get(const WCHAR*, DWORD*, fd::IFunctionInstance**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Item(DWORD index, fd::IFunctionInstance** instance) override
    {
        *instance = index == 0 ? new Instance : nullptr;
        return index == 0 ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE Add(fd::IFunctionInstance*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(DWORD, fd::IFunctionInstance**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAll() override { return E_NOTIMPL; }
};

class Query final : public Counted<fd::IFunctionInstanceCollectionQuery>
{
public:
    // Holds the sink for as long as it lives, as a real query does.
    explicit Query(fd::IFunctionDiscoveryNotification* sink) : m_pSink(sink)
    {
        m_pSink->AddRef();
        ++s_lReferences;
    }
    ~Query() override
    {
        m_pSink->Release();
        --s_lReferences;
    }

    HRESULT STDMETHODCALLTYPE AddQueryConstraint(const WCHAR*, const WCHAR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddPropertyConstraint(REFPROPERTYKEY key, const PROPVARIANT* value,
                                                    fd::PropertyConstraint constraint) override
    {
        if (!IsEqualGUID(key.fmtid, fd::kguidPnpxProperties) || key.pid != fd::kdwPnpxGlobalIdentity ||
            value->vt != VT_LPWSTR)
            return E_INVALIDARG;
        s_csIdentity = value->pwszVal;
        s_oConstraint = constraint;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Execute(fd::IFunctionInstanceCollection** collection) override
    {
        *collection = new Collection;
        return S_OK;
    }

private:
    fd::IFunctionDiscoveryNotification* m_pSink;
};

class Discovery final : public Counted<fd::IFunctionDiscovery>
{
public:
    HRESULT STDMETHODCALLTYPE GetInstanceCollection(const WCHAR*, const WCHAR*, BOOL,
                                                    fd::IFunctionInstanceCollection**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetInstance(const WCHAR*, fd::IFunctionInstance**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateInstanceCollectionQuery(const WCHAR* category, const WCHAR* subCategory,
                                                            BOOL includeAll, fd::IFunctionDiscoveryNotification* sink,
                                                            fd::FDQUERYCONTEXT* context,
                                                            fd::IFunctionInstanceCollectionQuery** query) override
    {
        s_csCategory = category;
        EXPECT_FALSE(subCategory);
        EXPECT_TRUE(includeAll);
        EXPECT_FALSE(context);
        // The sink must answer for its notification interface.
        void* notification = nullptr;
        if (!sink || FAILED(sink->QueryInterface(fd::kiidFunctionDiscoveryNotification, &notification)))
            return E_INVALIDARG;
        static_cast<IUnknown*>(notification)->Release();
        *query = new Query(sink);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceQuery(const WCHAR*, fd::IFunctionDiscoveryNotification*,
                                                  fd::FDQUERYCONTEXT*, fd::IFunctionInstanceQuery**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddInstance(fd::SystemVisibilityFlags, const WCHAR*, const WCHAR*, const WCHAR*,
                                          fd::IFunctionInstance**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveInstance(fd::SystemVisibilityFlags, const WCHAR*, const WCHAR*,
                                             const WCHAR*) override
    {
        return E_NOTIMPL;
    }
};

class Factory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        *object = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (!IsEqualIID(iid, fd::kiidFunctionDiscovery))
            return E_NOINTERFACE;
        *object = static_cast<fd::IFunctionDiscovery*>(new Discovery);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory s_oFactory;

} // namespace

FakeFunctionDiscovery::FakeFunctionDiscovery(std::vector<FakeProperty> properties)
{
    s_vProperties = std::move(properties);
    s_lReferences = 0;
    s_oConstraint.reset();
    s_csCategory.Empty();
    s_csIdentity.Empty();
    EXPECT_EQ(::CoRegisterClassObject(fd::kclsidFunctionDiscovery, &s_oFactory, CLSCTX_INPROC_SERVER,
                                      REGCLS_MULTIPLEUSE, &m_dwCookie),
              S_OK);
}

FakeFunctionDiscovery::~FakeFunctionDiscovery()
{
    ::CoRevokeClassObject(m_dwCookie);
}

long FakeFunctionDiscovery::LiveReferences()
{
    return s_lReferences;
}

CVString FakeFunctionDiscovery::Category()
{
    return s_csCategory;
}

CVString FakeFunctionDiscovery::Identity()
{
    return s_csIdentity;
}

std::optional<fd::PropertyConstraint> FakeFunctionDiscovery::Constraint()
{
    return s_oConstraint;
}
