#include "environment/print/internal/CWSDFunctionDiscovery.h"

#include <optional>

namespace
{

constexpr wchar_t kszPnpCategory[] = L"Provider\\Microsoft.Base.PnP";

bool IsPnpxKey(const PROPERTYKEY& key, DWORD id)
{
    return IsEqualGUID(key.fmtid, fd::kguidPnpxProperties) && key.pid == id;
}

// A property's text, or the first of its texts; nothing for any other type, a null text or an empty list.
std::optional<CVString> TextOf(const PROPVARIANT& value)
{
    const wchar_t* text = nullptr;
    if (value.vt == VT_LPWSTR)
        text = value.pwszVal;
    else if (value.vt == (VT_VECTOR | VT_LPWSTR) && value.calpwstr.cElems > 0)
        text = value.calpwstr.pElems[0];
    return text ? std::optional<CVString>(text) : std::nullopt;
}

// The host of a URL: between "//" (or "\\") and the next "/" (or "\"), inside brackets for an IPv6 literal, else
// without a port; empty when a mark is missing.
CVString ExtractHostFromUrl(CVString url)
{
    constexpr int knHostMarkLength = 2;
    int start = url.Find(L"//");
    if (start < 0)
        start = url.Find(L"\\\\");
    if (start < 0)
        return {};
    start += knHostMarkLength;
    int end = url.Find(L'/', start);
    if (end < 0)
        end = url.Find(L'\\', start);
    if (end < 0)
        return {};

    const CVString host = url.Mid(start, end - start);
    const int open = host.Find(L'[');
    const int close = host.Find(L']');
    if (open >= 0 && close > open)
        return host.Mid(open + 1, close - open - 1);
    const int colon = host.Find(L':');
    return colon < 0 ? host : host.Left(colon);
}

} // namespace

HRESULT STDMETHODCALLTYPE CFunctionDiscoveryNotificationWrapper::OnUpdate(fd::QueryUpdateAction, fd::FDQUERYCONTEXT,
                                                                          fd::IFunctionInstance*)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFunctionDiscoveryNotificationWrapper::OnError(HRESULT, fd::FDQUERYCONTEXT, const WCHAR*)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFunctionDiscoveryNotificationWrapper::OnEvent(DWORD, fd::FDQUERYCONTEXT, const WCHAR*)
{
    return S_OK;
}

CWSDFunctionDiscovery::CWSDFunctionDiscovery() = default;

CWSDFunctionDiscovery::~CWSDFunctionDiscovery()
{
    m_pFunctionDiscovery.Reset();
    if (m_bInitializedCom)
        ::CoUninitialize();
}

HRESULT STDMETHODCALLTYPE CWSDFunctionDiscovery::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (!IsEqualIID(iid, fd::kiidFunctionDiscoveryNotification) && !IsEqualIID(iid, IID_IUnknown))
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<fd::IFunctionDiscoveryNotification*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CWSDFunctionDiscovery::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_lReferences));
}

ULONG STDMETHODCALLTYPE CWSDFunctionDiscovery::Release()
{
    const LONG left = ::InterlockedDecrement(&m_lReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

bool CWSDFunctionDiscovery::GetDeviceIPOrHostName(CVString deviceId, CVString& address)
{
    address.Empty();
    if (!m_bInitializedCom)
        m_bInitializedCom = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (FAILED(::CoCreateInstance(fd::kclsidFunctionDiscovery, nullptr, CLSCTX_ALL, fd::kiidFunctionDiscovery,
                                  m_pFunctionDiscovery.PutVoid())))
        return false;
    if (!QueryDeviceAddress(deviceId, address))
        return false;
    const int zone = address.Find(L'%');
    if (zone >= 0)
        address = address.Left(zone);
    return !address.IsEmpty();
}

bool CWSDFunctionDiscovery::QueryDeviceAddress(CVString deviceId, CVString& address)
{
    address.Empty();
    win32::ComPtr<fd::IFunctionInstanceCollectionQuery> query;
    if (!m_pFunctionDiscovery ||
        FAILED(m_pFunctionDiscovery->CreateInstanceCollectionQuery(kszPnpCategory, nullptr, TRUE, this, nullptr,
                                                                   query.Put())) ||
        !query)
        return false;

    PROPVARIANT identity{};
    identity.vt = VT_LPWSTR;
    identity.pwszVal = deviceId.GetLpwstrForReadingOnly();
    const PROPERTYKEY globalIdentity{fd::kguidPnpxProperties, fd::kdwPnpxGlobalIdentity};
    win32::ComPtr<fd::IFunctionInstanceCollection> collection;
    if (query->AddPropertyConstraint(globalIdentity, &identity, fd::QC_EQUALS) != S_OK ||
        query->Execute(collection.Put()) != S_OK || !collection)
        return false;

    win32::ComPtr<fd::IFunctionInstance> instance;
    win32::ComPtr<IPropertyStore> store;
    DWORD count = 0;
    if (FAILED(collection->Item(0, instance.Put())) || !instance ||
        FAILED(instance->OpenPropertyStore(STGM_READ, store.Put())) || !store || FAILED(store->GetCount(&count)))
        return false;

    std::optional<CVString> ipAddress;
    std::optional<CVString> url;
    for (DWORD index = 0; index < count; ++index)
    {
        PROPERTYKEY key{};
        if (FAILED(store->GetAt(index, &key)) ||
            !(IsPnpxKey(key, fd::kdwPnpxIpAddress) || IsPnpxKey(key, fd::kdwPnpxXAddrs)))
            continue;
        PROPVARIANT value{};
        if (FAILED(store->GetValue(key, &value)))
            continue;
        (IsPnpxKey(key, fd::kdwPnpxIpAddress) ? ipAddress : url) = TextOf(value);
        ::PropVariantClear(&value);
    }

    if (ipAddress && !ipAddress->IsEmpty())
        address = *ipAddress;
    else if (url)
        address = ExtractHostFromUrl(*url);
    return !address.IsEmpty();
}
