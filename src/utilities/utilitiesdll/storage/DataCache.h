#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <concepts>
#include <memory>
#include <windows.h>

class LowRightsStorage;
class User;

// Named byte values that are cheap to find again, each stamped with the time of writing and guarded by a CRC bound to
// the cache's key path and seed. Stored as
//
//   payload   time of writing (FILETIME, 8)   Crc32::GetCrc(payload, key CRC) (4)
//
// A printer cache keeps each value, scrambled, as the file "<name>.cache" of a LowRightsStorage, and never
// compresses; for a printer whose name cannot be read it is read-only and holds nothing. A registry cache keeps each as
// a REG_BINARY in the user's versioned area below the key path; off HKEY_LOCAL_MACHINE it may compress a value of more
// than 256 bytes. A cache on HKEY_LOCAL_MACHINE without a printer is read-only, as is a default-constructed cache.
// Values outlive the object. An object is used by one thread at a time; whole values are replaced, so several processes
// may share them.
class Q4UTIL_API DataCache
{
public:
    DataCache();
    // Printer caches. Ports puts the files in the printer-ports folder. A null root is HKEY_LOCAL_MACHINE.
    // These and the registry cache throw ExceptionDataCacheFailure when they cannot be set up.
    DataCache(HANDLE printer, bool ports, DWORD seed, bool compress);
    DataCache(HANDLE printer, const CVString& keyPath, bool ports, DWORD seed, bool compress);
    DataCache(HANDLE printer, HKEY root, bool ports, DWORD seed, bool compress);
    DataCache(HANDLE printer, HKEY root, const CVString& keyPath, bool ports, DWORD seed, bool compress);
    // A registry cache.
    DataCache(HKEY root, const CVString& keyPath, DWORD seed, bool compress);
    // The same for a literal or any other pointer to text, which would otherwise convert to bool and make a printer
    // cache of the root. A null pointer constant is no text and does not come here.
    template <std::same_as<wchar_t> Char>
    DataCache(HKEY root, const Char* keyPath, DWORD seed, bool compress)
        : DataCache(root, CVString(keyPath), seed, compress)
    {
    }
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;
    virtual ~DataCache();

    virtual void Dump() const;

    // False when read-only, for no bytes or no name, and when the store fails. The flag has no effect.
    bool SetCachedValue(const wchar_t* name, const ByteBuffer& bytes, bool flag);
    bool SetCachedValue(const wchar_t* name, bool value, bool flag);
    bool SetCachedValue(const wchar_t* name, long value, bool flag);
    bool SetCachedValue(const wchar_t* name, const CVString& value, bool flag);
    // The same for a literal or any other pointer to text, which would otherwise be stored as the bool true.
    template <std::same_as<wchar_t> Char>
    bool SetCachedValue(const wchar_t* name, const Char* value, bool flag)
    {
        return SetCachedValue(name, CVString(value), flag);
    }

    // A missing value leaves out alone; one whose CRC does not match gives it empty. One of fewer than 12 bytes comes
    // as it is stored, without a check or a time. Spooler reads the spooler's low-integrity area of the registry.
    // Throws what the storage throws, except ExceptionUserFailure.
    void GetCachedBytesValue(const wchar_t* name, ByteBuffer& out, FILETIME* time, bool spooler);
    // The default for a missing or damaged value.
    bool GetCachedBoolValue(const wchar_t* name, bool defaultValue, FILETIME* time);
    long GetCachedLongValue(const wchar_t* name, long defaultValue, FILETIME* time);
    CVString GetCachedStringValue(const wchar_t* name, const CVString& defaultValue, FILETIME* time);

    // With deleteKey, a registry cache also deletes its key.
    void DeleteCache(const wchar_t* name, bool deleteKey);
    bool DoesCacheExist(const wchar_t* name, bool spooler);
    bool IsReadOnly() const;

    // The key path, or the printer's key name when there is none, hashed from that seed. The handle is not used.
    DWORD GenerateNewCRC(HANDLE unused, DWORD seed);
    DWORD GetCurrentCRC() const;
    void SetRegKeyFromPrinterName(HANDLE printer);
    // Both roots of the registry access.
    void SetHKEY(HKEY root);

    static CVString GetDataCacheFileName(const wchar_t* name);

private:
    void DataCacheInit(HANDLE printer, HKEY root, const CVString& keyPath, bool ports, DWORD seed);
    ByteBuffer ReadStored(const wchar_t* name, bool spooler);
    bool Store(const wchar_t* name, const ByteBuffer& value);
    ByteBuffer Payload(const ByteBuffer& bytes) const;

    DWORD m_dwKeyCrc = 0;
    CVString m_csKeyPath;
    std::unique_ptr<User> m_poUser;
    CVString m_csPrinterKeyName;
    bool m_bCompress = false;
    HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
    std::unique_ptr<LowRightsStorage> m_poStorage;
    bool m_bReadOnly = true;
    bool m_bPrinterCache = false;
    bool m_bInitialised = false;
};
