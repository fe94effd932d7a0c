#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <vector>
#include <windows.h>

// An open registry key, owned or borrowed. One object is used by one thread at a time.
//
// Every exception named here is ExceptionRegistryRequest.
class Q4UTIL_API RegistryKey
{
public:
    // No key; a target for OpenRegistryKey.
    RegistryKey() = default;
    // On a thread that is impersonating, HKEY_CURRENT_USER stands for the impersonated user's hive if that opens.
    RegistryKey(HKEY key, bool owns);
    // Ownership passes to the target. The source keeps the handle as a borrowed one.
    RegistryKey(RegistryKey& source) noexcept;
    RegistryKey(RegistryKey&& source) noexcept;
    // The same; what the target owned before is closed.
    RegistryKey& operator=(RegistryKey& source) noexcept;
    RegistryKey& operator=(RegistryKey&& source) noexcept;
    ~RegistryKey();

    bool IsKeyValid() const { return m_hKey != nullptr; }
    // For system calls; the handle stays this object's.
    HKEY GetKey() const { return m_hKey; }

    // ---- Opening and creating. The new key is always owned.

    // Open a sub-key, creating it when it is missing. On failure the first two return null and the third throws.
    static std::unique_ptr<RegistryKey> CreateRegistryKey(const RegistryKey& parent, const CVString& subKey,
                                                          unsigned long access, long& status, bool volatileKey);
    static std::unique_ptr<RegistryKey> CreateRegistryKey(const RegistryKey& parent, const CVString& subKey,
                                                          unsigned long access, CVString& errorText, bool volatileKey);
    static RegistryKey CreateRegistryKey(const RegistryKey& parent, const CVString& subKey, unsigned long access,
                                         bool volatileKey);

    // Open an existing sub-key. On failure out is emptied, while target stays as it was.
    static bool OpenRegistryKey(std::unique_ptr<RegistryKey>& out, const RegistryKey& parent, const CVString& subKey,
                                unsigned long access, long& status, bool unused = false);
    static bool OpenRegistryKey(RegistryKey& target, const RegistryKey& parent, const CVString& subKey,
                                unsigned long access);

    // False only when writing to the calling thread's "Software" key is denied.
    static bool DoesThreadHavePermissiontoWriteToHkcu();
    // Whether the driver's key of the current user is marked as lying in the default hive. Creates that key.
    static bool IsHkcuRegistryHiveHkuDotDefault();

    // ---- Values

    // The stored bytes and, when asked, their type. False, with out empty, when the value is missing, access is
    // denied or the key is not open; throws for any other failure.
    bool GetValue(const CVString& name, ByteBuffer& out, unsigned long* type = nullptr) const;
    // False only when the value is known to be missing.
    bool DoesValueExist(const CVString& name) const;

    // Convert the start of the bytes, whatever their type, as ByteBuffer's getters do. No bytes give the default.
    bool GetBooleanValue(const CVString& name, bool defaultValue) const;
    long GetLongValue(const CVString& name, long defaultValue) const;
    long long GetLong64Value(const CVString& name, long long defaultValue) const;
    // For these two an empty value is a value.
    CVString GetStringValue(const CVString& name, const CVString& defaultValue) const;
    ByteBuffer GetBytesValue(const CVString& name, const ByteBuffer& defaultValue) const;

    // Throw on any failure.
    void SetValue(const CVString& name, unsigned long type, const ByteBuffer& bytes);
    void SetBooleanValue(const CVString& name, bool value);            // REG_BINARY, one byte
    void SetLongValue(const CVString& name, long value);               // REG_DWORD
    void SetLong64Value(const CVString& name, long long value);        // REG_QWORD
    void SetStringValue(const CVString& name, const CVString& value);  // REG_SZ
    void SetBytesValue(const CVString& name, const ByteBuffer& value); // REG_BINARY

    // Reads all the named values or none. The entries then point into the buffer.
    bool QueryMultipleValues(std::vector<VALENTW>& entries, ByteBuffer& buffer, bool throwOnError) const;
    // Returns the Win32 status.
    long DeleteValue(const CVString& name);
    // Replaces a value that has the new name. After a failure the value is still there under its old name.
    bool RenameValue(const CVString& oldName, const CVString& newName);

    // ---- Sub-keys and enumeration

    // Both leave the vector empty on failure. Having no sub-keys counts as one; having no values does not.
    bool EnumKeyNames(std::vector<CVString>& names) const;
    bool EnumValueNames(std::vector<CVString>& names) const;
    int GetCountOfSubKeys() const;
    int GetCountOfValues() const;
    bool AnySubKeysExist() const;

    // These return the Win32 status. DeleteKey refuses a key that has sub-keys. Neither deletes what a link leads to:
    // a link at the sub-key, or anywhere below it, is deleted as a link. The keys on the way to the sub-key are
    // reached as the system reaches them, except below the shared low-integrity key, where every user may make links
    // and one on the way stops them (ERROR_ACCESS_DENIED).
    long DeleteKey(const CVString& subKey);
    long DeleteKeyAndSubkeys(const CVString& subKey);
    // Copies what lies below source\subKey into this key.
    long CopyKeyAndSubkeysFrom(HKEY source, const CVString& subKey);

private:
    void Close() noexcept;
    // Opens the sub-key's parent and hands the last level of its path to the deletion.
    long DeleteBelow(const CVString& subKey, long (*deletion)(HKEY parent, const CVString& name)) const;

    HKEY m_hKey = nullptr;
    bool m_bOwnsKey = false;
    HKEY m_hUserHive = nullptr; // the impersonated user's hive, which is then m_hKey as well
};
