#pragma once

#include "environment/print/internal/FunctionDiscovery.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

// The notification sink that a Function Discovery query is given; its notifications do nothing.
class CFunctionDiscoveryNotificationWrapper : public fd::IFunctionDiscoveryNotification
{
public:
    HRESULT STDMETHODCALLTYPE OnUpdate(fd::QueryUpdateAction action, fd::FDQUERYCONTEXT context,
                                       fd::IFunctionInstance* instance) override;
    HRESULT STDMETHODCALLTYPE OnError(HRESULT result, fd::FDQUERYCONTEXT context, const WCHAR* provider) override;
    HRESULT STDMETHODCALLTYPE OnEvent(DWORD event, fd::FDQUERYCONTEXT context, const WCHAR* provider) override;

protected:
    virtual ~CFunctionDiscoveryNotificationWrapper() = default;
};

// Finds the address of a WSD device through Function Discovery, on the calling thread, for the length of one call.
// It lives on the caller's stack with its count at 1, initialises COM apartment-threaded where it can, and balances
// that and everything it obtained when it ends. Nothing throws.
class CWSDFunctionDiscovery final : public CFunctionDiscoveryNotificationWrapper
{
public:
    CWSDFunctionDiscovery();
    CWSDFunctionDiscovery(const CWSDFunctionDiscovery&) = delete;
    CWSDFunctionDiscovery& operator=(const CWSDFunctionDiscovery&) = delete;
    ~CWSDFunctionDiscovery() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The IP address or host of the device of that global identity, without an IPv6 zone.
    bool GetDeviceIPOrHostName(CVString deviceId, CVString& address);
    // The same from the discovery object, which must exist: the device's IP address or, lacking it, the host of its
    // first web-service address.
    bool QueryDeviceAddress(CVString deviceId, CVString& address);

private:
    LONG m_lReferences = 1;
    win32::ComPtr<fd::IFunctionDiscovery> m_pFunctionDiscovery;
    bool m_bInitializedCom = false;
};
