#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

struct IDirectorySearch;

// The directory of the user's domain through Active Directory Service Interfaces, which are loaded from the system
// folder when first needed. An object belongs to the thread that made it, on which it initialises COM
// apartment-threaded (a thread of the multithreaded apartment keeps its own); the destructor undoes that and
// releases everything. Nothing throws.
class Q4UTIL_API CActiveDirectoryServer
{
public:
    // Without a path, Init finds the domain's own; without credentials, the caller's are used.
    CActiveDirectoryServer();
    explicit CActiveDirectoryServer(const wchar_t* ldapPath);
    CActiveDirectoryServer(const wchar_t* ldapPath, const wchar_t* user, const wchar_t* password);
    CActiveDirectoryServer(const CActiveDirectoryServer&) = delete;
    CActiveDirectoryServer& operator=(const CActiveDirectoryServer&) = delete;
    ~CActiveDirectoryServer();

    // Opens the search object of the domain: S_OK when one is open already, E_FAIL when the interfaces cannot be
    // loaded (IsAdsiLoadError), else the opening's result (IsServerOpenFailedError on a failure).
    HRESULT Init();
    int IsInitialized() const;
    int IsAdsiLoadError() const;
    int IsServerOpenFailedError() const;
    HRESULT GetLastHresult() const;
    // Null until known.
    const wchar_t* GetPtrToLdapAdsPath() const;
    const wchar_t* GetPtrToLdapAdsDomainName() const;
    // Still the object's.
    IDirectorySearch* GetPtrToDirectorySearchObj() const;

    // The interfaces' own calls: E_FAIL and 0 while they are not loaded.
    HRESULT CallADsOpenObject(wchar_t* path, wchar_t* user, wchar_t* password, DWORD flags, const GUID& iid,
                              void** object);
    BOOL CallFreeADsMem(void* memory);

    // A search object for the entry of that distinguished name, with the object's credentials, which the caller
    // releases; null on failure or before Init has found the domain's path.
    IDirectorySearch* OpenDirectorySearchObjForDN(wchar_t* distinguishedName);

private:
    using OpenObject = HRESULT WINAPI(const wchar_t* path, const wchar_t* user, const wchar_t* password, DWORD flags,
                                      REFIID iid, void** object);
    using FreeMemory = BOOL WINAPI(void* memory);

    void _vInitObject();
    int _vInitAdsi();
    void FindDomainPath();

    CVString m_csUser;
    CVString m_csPassword;
    bool m_bHasCredentials = false;
    HMODULE m_hAdsModule = nullptr;
    OpenObject* m_pfnADsOpenObject = nullptr;
    FreeMemory* m_pfnFreeADsMem = nullptr;
    IDirectorySearch* m_pDirectorySearch = nullptr;
    CVString m_csLdapAdsPath;
    CVString m_csLdapAdsDomainName;
    HRESULT m_hrLast = S_OK;
    int m_nAdsiLoadError = 0;
    int m_nServerOpenFailed = 0;
    bool m_bAdsiTried = false;
    bool m_bAdsiUsable = false;
    bool m_bUninitializeCom = false;
};
