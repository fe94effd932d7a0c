#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// One cached answer on colour printing: the REG_SZ value of a group list below
// "Software\Vorla\Vpd\AdsColorAuthorization" of the current user (the impersonated one's, when the thread
// impersonates; none when that hive cannot be opened), "Ses:%u; TS:%u; Group:%s; HR:%u; Sec:%u". The checksum binds it
// to the value and user names; it is no secret. Registry failures make an entry count as missing. Nothing throws.
class Q4UTIL_API ColorAuthorizationCacheEntry
{
public:
    static constexpr wchar_t kszCacheKey[] = L"Software\\Vorla\\Vpd\\AdsColorAuthorization";

    ColorAuthorizationCacheEntry();
    ColorAuthorizationCacheEntry(const ColorAuthorizationCacheEntry&) = delete;
    ColorAuthorizationCacheEntry& operator=(const ColorAuthorizationCacheEntry&) = delete;
    ~ColorAuthorizationCacheEntry();

    // Reads the stored entry into the object. An entry whose checksum fails is deleted; one that is missing, is no
    // text or lacks a field is refused as it stands.
    bool ReadAndVerify(const wchar_t* valueName, const wchar_t* userName);
    DWORD ComputeChecksum(const wchar_t* valueName, const wchar_t* userName) const;
    // Records a directory answer (0 or 1) or a failure (any other result) for the current logon session. A failure
    // keeps the time, group and HRESULT of a valid entry, with E_FAIL for an HRESULT of 0.
    void Update(const wchar_t* valueName, const wchar_t* userName, const wchar_t* matchedGroup, HRESULT result,
                int membership);
    bool WriteColorAuthorizationValue(const wchar_t* valueName, const CVString& text);

    // The calling thread's, or else the process's, logon session; when neither can be read, a value that changes
    // about every 17.5 minutes.
    static DWORD GetLogonSessionId();

    DWORD GetSession() const { return m_dwSession; }
    DWORD GetTimeStamp() const { return m_dwTimeStamp; }
    const CVString& GetGroup() const { return m_csGroup; }
    DWORD GetHresult() const { return m_dwHresult; }

private:
    void Clear();

    DWORD m_dwSession = 0;
    DWORD m_dwTimeStamp = 0;
    CVString m_csGroup;
    DWORD m_dwHresult = 0;
    DWORD m_dwChecksum = 0;
    HKEY m_hRoot = HKEY_CURRENT_USER;
};
