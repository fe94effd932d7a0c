#pragma once

// The few Function Discovery interfaces that finding a WSD device needs, declared here because the toolchain's headers
// give neither their ids nor, for IFunctionInstance, the right order of its methods. Slot order is declaration order.

#include <objbase.h>
#include <propsys.h>
#include <servprov.h>

namespace fd
{

using FDQUERYCONTEXT = DWORDLONG;

enum QueryUpdateAction
{
    QUA_ADD = 0,
    QUA_REMOVE = 1,
    QUA_CHANGE = 2,
};

enum PropertyConstraint
{
    QC_EQUALS = 0,
};

enum SystemVisibilityFlags
{
    SVF_SYSTEM = 0,
    SVF_USER = 1,
};

// {C72BE2EC-8E90-452C-B29A-AB8FF1C071FC}
inline constexpr CLSID kclsidFunctionDiscovery = {
    0xC72BE2EC, 0x8E90, 0x452C, {0xB2, 0x9A, 0xAB, 0x8F, 0xF1, 0xC0, 0x71, 0xFC}};
// {4DF99B70-E148-4432-B004-4C9EEB535A5E}
inline constexpr IID kiidFunctionDiscovery = {
    0x4DF99B70, 0xE148, 0x4432, {0xB0, 0x04, 0x4C, 0x9E, 0xEB, 0x53, 0x5A, 0x5E}};
// {5F6C1BA8-5330-422E-A368-572B244D3F87}
inline constexpr IID kiidFunctionDiscoveryNotification = {
    0x5F6C1BA8, 0x5330, 0x422E, {0xA3, 0x68, 0x57, 0x2B, 0x24, 0x4D, 0x3F, 0x87}};

// The PnP-X property set: the device's global identity, its web-service addresses and its IP address.
// {656A3BB3-ECC0-43FD-8477-4AE0404A96CD}
inline constexpr GUID kguidPnpxProperties = {
    0x656A3BB3, 0xECC0, 0x43FD, {0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD}};
inline constexpr DWORD kdwPnpxGlobalIdentity = 4096;
inline constexpr DWORD kdwPnpxXAddrs = 4099;
inline constexpr DWORD kdwPnpxIpAddress = 12297;

// Derives from IServiceProvider, so QueryService takes the slot after Release.
struct IFunctionInstance : IServiceProvider
{
    virtual HRESULT STDMETHODCALLTYPE GetID(WCHAR** identity) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProviderInstanceID(WCHAR** providerInstance) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCategory(WCHAR** category, WCHAR** subCategory) = 0;
};

struct IFunctionInstanceCollection : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(const WCHAR* identity, DWORD* index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(DWORD index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IFunctionInstance* instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(DWORD index, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(DWORD index) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteAll() = 0;
};

struct IFunctionDiscoveryNotification : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnUpdate(QueryUpdateAction action, FDQUERYCONTEXT context,
                                               IFunctionInstance* instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnError(HRESULT result, FDQUERYCONTEXT context, const WCHAR* provider) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnEvent(DWORD event, FDQUERYCONTEXT context, const WCHAR* provider) = 0;
};

struct IFunctionInstanceQuery : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Execute(IFunctionInstance** instance) = 0;
};

struct IFunctionInstanceCollectionQuery : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE AddQueryConstraint(const WCHAR* name, const WCHAR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyConstraint(REFPROPERTYKEY key, const PROPVARIANT* value,
                                                            PropertyConstraint constraint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Execute(IFunctionInstanceCollection** collection) = 0;
};

struct IFunctionDiscovery : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetInstanceCollection(const WCHAR* category, const WCHAR* subCategory,
                                                            BOOL includeAllSubCategories,
                                                            IFunctionInstanceCollection** collection) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInstance(const WCHAR* identity, IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstanceCollectionQuery(const WCHAR* category, const WCHAR* subCategory,
                                                                    BOOL includeAllSubCategories,
                                                                    IFunctionDiscoveryNotification* notification,
                                                                    FDQUERYCONTEXT* context,
                                                                    IFunctionInstanceCollectionQuery** query) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstanceQuery(const WCHAR* identity,
                                                          IFunctionDiscoveryNotification* notification,
                                                          FDQUERYCONTEXT* context, IFunctionInstanceQuery** query) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddInstance(SystemVisibilityFlags visibility, const WCHAR* category,
                                                  const WCHAR* subCategory, const WCHAR* categoryIdentity,
                                                  IFunctionInstance** instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveInstance(SystemVisibilityFlags visibility, const WCHAR* category,
                                                     const WCHAR* subCategory, const WCHAR* categoryIdentity) = 0;
};

} // namespace fd
