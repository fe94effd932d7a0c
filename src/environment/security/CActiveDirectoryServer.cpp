#include "environment/security/CActiveDirectoryServer.h"

#include "environment/security/internal/AdsInterfaces.h"
#include "environment/security/internal/LdapText.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <oleauto.h>

namespace
{

constexpr wchar_t kszRootDse[] = L"LDAP://rootDSE";
constexpr wchar_t kszLdapScheme[] = L"LDAP://";

wchar_t* TextOrNull(const CVString& text, bool given)
{
    return given ? text.GetLpwstrForReadingOnly() : nullptr;
}

// A text property of a directory object; empty when it has none.
CVString TextProperty(IADs* object, const wchar_t* name)
{
    BSTR property = ::SysAllocString(name);
    VARIANT value;
    ::VariantInit(&value);
    CVString text;
    if (property && SUCCEEDED(object->Get(property, &value)) && value.vt == VT_BSTR && value.bstrVal)
        text = value.bstrVal;
    ::VariantClear(&value);
    ::SysFreeString(property);
    return text;
}

} // namespace

CActiveDirectoryServer::CActiveDirectoryServer()
{
    _vInitObject();
}

CActiveDirectoryServer::CActiveDirectoryServer(const wchar_t* ldapPath)
{
    _vInitObject();
    m_csLdapAdsPath = ldapPath;
}

CActiveDirectoryServer::CActiveDirectoryServer(const wchar_t* ldapPath, const wchar_t* user, const wchar_t* password)
{
    _vInitObject();
    m_csLdapAdsPath = ldapPath;
    m_csUser = user;
    m_csPassword = password;
    m_bHasCredentials = user || password;
}

CActiveDirectoryServer::~CActiveDirectoryServer()
{
    if (m_pDirectorySearch)
        m_pDirectorySearch->Release();
    if (m_hAdsModule)
        ::FreeLibrary(m_hAdsModule);
    if (m_bUninitializeCom)
        ::CoUninitialize();
}

void CActiveDirectoryServer::_vInitObject()
{
    m_csUser.Empty();
    m_csPassword.Empty();
    m_bHasCredentials = false;
    m_hAdsModule = nullptr;
    m_pfnADsOpenObject = nullptr;
    m_pfnFreeADsMem = nullptr;
    m_pDirectorySearch = nullptr;
    m_csLdapAdsPath.Empty();
    m_csLdapAdsDomainName.Empty();
    m_hrLast = S_OK;
    m_nAdsiLoadError = 0;
    m_nServerOpenFailed = 0;
    m_bAdsiTried = false;
    m_bAdsiUsable = false;
    m_bUninitializeCom = false;
}

int CActiveDirectoryServer::_vInitAdsi()
{
    if (std::exchange(m_bAdsiTried, true))
        return m_bAdsiUsable;

    const HRESULT initialized = ::CoInitialize(nullptr);
    // A thread of the multithreaded apartment can use the interfaces as it is.
    if (FAILED(initialized) && initialized != RPC_E_CHANGED_MODE)
    {
        m_hrLast = initialized;
        return FALSE;
    }
    m_bUninitializeCom = SUCCEEDED(initialized);

    m_hAdsModule = win32::LoadSystemModule(L"ActiveDS.dll").Release();
    m_pfnADsOpenObject = win32::FindFunction<OpenObject>(m_hAdsModule, "ADsOpenObject");
    m_pfnFreeADsMem = win32::FindFunction<FreeMemory>(m_hAdsModule, "FreeADsMem");
    if (!m_pfnADsOpenObject || !m_pfnFreeADsMem)
    {
        m_nAdsiLoadError = 1;
        m_pfnADsOpenObject = nullptr;
        m_pfnFreeADsMem = nullptr;
        if (m_hAdsModule)
            ::FreeLibrary(std::exchange(m_hAdsModule, nullptr));
        if (std::exchange(m_bUninitializeCom, false))
            ::CoUninitialize();
        return FALSE;
    }
    m_bAdsiUsable = true;
    return TRUE;
}

void CActiveDirectoryServer::FindDomainPath()
{
    win32::ComPtr<IADs> root;
    m_hrLast = CallADsOpenObject(const_cast<wchar_t*>(kszRootDse), nullptr, nullptr, ADS_SECURE_AUTHENTICATION, kiidADs,
                                 root.PutVoid());
    if (FAILED(m_hrLast) || !root)
        return;
    const CVString namingContext = TextProperty(root.Get(), L"defaultNamingContext");
    if (!namingContext.IsEmpty())
        m_csLdapAdsPath = kszLdapScheme + namingContext;
    m_csLdapAdsDomainName = TextProperty(root.Get(), L"dnsHostName");
}

HRESULT CActiveDirectoryServer::Init()
{
    if (m_pDirectorySearch)
        return S_OK;
    if (!_vInitAdsi())
        return E_FAIL;
    if (m_csLdapAdsPath.IsEmpty())
        FindDomainPath();
    if (!m_csLdapAdsPath.IsEmpty())
    {
        const HRESULT opened =
            CallADsOpenObject(m_csLdapAdsPath.GetLpwstrForReadingOnly(), TextOrNull(m_csUser, m_bHasCredentials),
                              TextOrNull(m_csPassword, m_bHasCredentials), ADS_SECURE_AUTHENTICATION,
                              kiidDirectorySearch, reinterpret_cast<void**>(&m_pDirectorySearch));
        m_hrLast = opened;
        if (SUCCEEDED(opened) && m_pDirectorySearch)
            return opened;
        m_pDirectorySearch = nullptr;
    }
    m_nServerOpenFailed = 1;
    return m_hrLast;
}

int CActiveDirectoryServer::IsInitialized() const
{
    return m_pDirectorySearch != nullptr;
}

int CActiveDirectoryServer::IsAdsiLoadError() const
{
    return m_nAdsiLoadError;
}

int CActiveDirectoryServer::IsServerOpenFailedError() const
{
    return m_nServerOpenFailed;
}

HRESULT CActiveDirectoryServer::GetLastHresult() const
{
    return m_hrLast;
}

const wchar_t* CActiveDirectoryServer::GetPtrToLdapAdsPath() const
{
    return m_csLdapAdsPath.IsEmpty() ? nullptr : m_csLdapAdsPath.GetLpcwstr();
}

const wchar_t* CActiveDirectoryServer::GetPtrToLdapAdsDomainName() const
{
    return m_csLdapAdsDomainName.IsEmpty() ? nullptr : m_csLdapAdsDomainName.GetLpcwstr();
}

IDirectorySearch* CActiveDirectoryServer::GetPtrToDirectorySearchObj() const
{
    return m_pDirectorySearch;
}

HRESULT CActiveDirectoryServer::CallADsOpenObject(wchar_t* path, wchar_t* user, wchar_t* password, DWORD flags,
                                                  const GUID& iid, void** object)
{
    return m_pfnADsOpenObject ? m_pfnADsOpenObject(path, user, password, flags, iid, object) : E_FAIL;
}

BOOL CActiveDirectoryServer::CallFreeADsMem(void* memory)
{
    return m_pfnFreeADsMem ? m_pfnFreeADsMem(memory) : FALSE;
}

IDirectorySearch* CActiveDirectoryServer::OpenDirectorySearchObjForDN(wchar_t* distinguishedName)
{
    const int slash = m_csLdapAdsPath.ReverseFind(L'/');
    if (!distinguishedName || slash < 0)
        return nullptr;
    CVString path = m_csLdapAdsPath.Left(slash + 1) + EscapeLdapPathName(distinguishedName);
    IDirectorySearch* search = nullptr;
    if (FAILED(CallADsOpenObject(path.GetLpwstrForReadingOnly(), TextOrNull(m_csUser, m_bHasCredentials),
                                 TextOrNull(m_csPassword, m_bHasCredentials), ADS_SECURE_AUTHENTICATION,
                                 kiidDirectorySearch, reinterpret_cast<void**>(&search))))
        return nullptr;
    return search;
}
