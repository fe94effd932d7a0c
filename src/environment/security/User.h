#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>
#include <windows.h>

// The user for whom the calling thread works: who that is, and where the driver keeps that user's data.
//
//   component's area       <root>\Software\Vorla\<component>\[V5.0\]
//   low-integrity key      HKEY_LOCAL_MACHINE\Software\Vorla\PrinterDriver\V5.0\Low\<owner>
//   low-integrity folder   <common application data>\Vorla\PrinterDriver\V5.0\Low2\<owner>
//
// The owner is ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner. Every user may write to the low-integrity
// areas, from any integrity level. An object holds nothing open and is used by one thread at a time.
class Q4UTIL_API User
{
public:
    // The root is HKEY_LOCAL_MACHINE in the spooler and HKEY_CURRENT_USER elsewhere.
    explicit User(const CVString& component = L"PrinterDriver");
    // The root stays the caller's.
    User(HKEY root, const CVString& component);
    User(const User&) = default;
    User& operator=(const User&) = default;
    virtual ~User();

    void SetHKEY(HKEY root);
    void SetRegComponent(const CVString& component);
    // While on, the root is HKEY_LOCAL_MACHINE and versioned paths lie below the user's low-integrity key.
    void SetUseLowIntegrityAccessibleRegistryKey(bool use);
    bool GetUseLowIntegrityAccessibleRegistryKey() const;

    // ---- Registry paths, relative to the root

    // The area of the printer driver, and that of this object's component. Both end with a backslash.
    static CVString GetUserBasePathFromRegistry(bool versioned);
    CVString GetCurrentUserBasePath(bool versioned) const;
    // Where the operations below find a sub-key. spoolersArea puts it below the spooler's low-integrity key.
    CVString BuildRegistryPath(const CVString& subKey, bool versioned, bool spoolersArea) const;

    // ---- Registry data
    //
    // In the spooler, HKEY_LOCAL_MACHINE is used as the spooler's own account, which is then also the owner of
    // low-integrity data. A store or a deletion that fails does nothing; a read that fails gives the default. Below
    // the shared low-integrity key, where every user may make links, each key of a path is opened below its parent,
    // and a missing one is made there; a path that meets a link there fails, so nothing is stored, read or deleted
    // where it leads.

    void StoreUserDataStringInRegistry(const CVString& subKey, const CVString& valueName, bool unused,
                                       const CVString& value, bool versioned) const;
    void StoreUserDataLongInRegistry(const CVString& subKey, const CVString& valueName, bool unused, long value,
                                     bool versioned) const;
    void StoreUserDataBooleanInRegistry(const CVString& subKey, const CVString& valueName, bool unused, bool value,
                                        bool versioned) const;
    void StoreUserDataBytesInRegistry(const CVString& subKey, const CVString& valueName, bool unused,
                                      const ByteBuffer& value, bool versioned) const;
    // The same, telling whether the value was stored.
    bool TryStoreUserDataBytesInRegistry(const CVString& subKey, const CVString& valueName, const ByteBuffer& value,
                                         bool versioned) const;

    CVString GetUserDataStringFromRegistry(const CVString& subKey, const CVString& valueName,
                                           const CVString& defaultValue, bool versioned) const;
    long GetUserDataLongFromRegistry(const CVString& subKey, const CVString& valueName, long defaultValue,
                                     bool versioned) const;
    bool GetUserDataBooleanFromRegistry(const CVString& subKey, const CVString& valueName, bool defaultValue,
                                        bool versioned) const;
    ByteBuffer GetUserDataBytesFromRegistry(const CVString& subKey, const CVString& valueName,
                                            const ByteBuffer& defaultValue, bool versioned, bool spoolersArea) const;
    bool DoesUserDataExistInRegistry(const CVString& subKey, const CVString& valueName, bool versioned,
                                     bool spoolersArea) const;

    // These four use HKEY_LOCAL_MACHINE whatever the root is.
    void StoreDataStringInHklmRegistry(const CVString& subKey, const CVString& valueName, bool unused,
                                       const CVString& value, bool versioned) const;
    void StoreDataLongInHklmRegistry(const CVString& subKey, const CVString& valueName, bool unused, long value,
                                     bool versioned) const;
    CVString GetDataStringFromHklmRegistry(const CVString& subKey, const CVString& valueName,
                                           const CVString& defaultValue, bool versioned) const;
    long GetDataLongFromHklmRegistry(const CVString& subKey, const CVString& valueName, long defaultValue,
                                     bool versioned) const;

    // Creates the key when it is missing.
    void DeleteUserDataInRegistry(const CVString& subKey, const CVString& valueName, bool versioned) const;
    // Leaves a key that has sub-keys.
    void DeleteUserKeyInRegistry(const CVString& subKey, bool versioned) const;

    // Replace what names holds; a missing key has none. Throw ExceptionUserFailure when the registry fails.
    void EnumUserKeyNames(const CVString& subKey, std::vector<CVString>& names, bool versioned) const;
    void EnumUserValueNames(const CVString& subKey, std::vector<CVString>& names, bool versioned) const;

    // ---- Low-integrity areas

    static void GetBaseLowIntegrityRegKeyNameCreatedAtInstall(HKEY& root, CVString& name);
    static CVString GetBaseLowIntegrityFolderPathCreatedAtInstall(bool trailingSlash);
    // Where earlier drivers kept their files.
    static CVString GetBaseLowIntegrityFolderPathCreatedAtInstallOld(bool trailingSlash);

    // Create the base key or folder and open it to all users at low integrity. False, with the last error of the
    // failing step, otherwise; a base folder that is a link to somewhere else is refused.
    static bool CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();
    static bool CreateBaseLowIntegrityFolderPathAndSetAccessControl();

    // Below HKEY_LOCAL_MACHINE, ending with a backslash. The keys are not created.
    static CVString GetCurrentUsersLowIntegrityRegKeyName();
    static CVString GetSpoolersLowIntegrityRegKeyName();
    // With create, the folder is made if it can be, after a missing base folder with its rights; a folder that is a
    // link (any reparse point) is neither entered nor returned: ExceptionUserFailure.
    static CVString GetCurrentUsersLowIntegrityFolderPath(bool create, bool trailingSlash);
    // Ends with a backslash. Made like the user's.
    static CVString GetSpoolersLowIntegrityFolderPath(bool create);

    // The names of the caches below a printer's key or folder.
    static const wchar_t* GetPtPcCacheRegKeyName();
    static const wchar_t* GetPtPcCacheEntriesRegSubKeyName();
    static const wchar_t* GetDevmodeMergeCacheEntriesRegKeyName();
    static const wchar_t* GetDevmode1stLevelCacheEntriesRegSubKeyName();
    static const wchar_t* GetDevmodeMergeCacheEntriesRegSubKeyName();

    // ---- One printer's caches in the user's low-integrity areas

    // The keys, whose root is HKEY_LOCAL_MACHINE; they are not created. Without a name, the handle's printer is meant.
    static void GetCurrentUsersRegKeyNameForPrinter(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                    CVString& keyName);
    static void GetCurrentUsersRegKeyForPtPcCache(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                  CVString& keyName);
    // Both levels of the device-mode cache lie below the same key.
    static void GetCurrentUsersRegKeyForDevmodeMergeCache(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                          CVString& keyName);
    static void GetCurrentUsersRegKeyForDevmode1stLevelCache(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                             CVString& keyName);
    // Below the given folder or, without one, the user's. The status is always 0, also when creating fails. Below the
    // low-integrity base folder, creating refuses a link like the user's folder does.
    static CVString GetCurrentUsersFolderPathForPtPcCache(HANDLE printer, const CVString& printerName, bool create,
                                                          long& status, const wchar_t* folder);
    // "l2c_<hash>.cache", whatever the case of the key's ASCII letters.
    static CVString GetCurrentUsersDevmodeMergeCacheFileName(const CVString& printerKey);
    // Below that owner's folder or, without one, the user's, which is then always made. The user name is not used.
    // Creating refuses a link like the user's folder does.
    static CVString GetCurrentUsersDevmodeMergeCacheFileNameAndPath(const CVString& printerKey, const wchar_t* userName,
                                                                    const wchar_t* ownerFolder, const wchar_t* unused,
                                                                    bool create);

    // ---- Rights and identity

    // Whether the calling thread, as whomever it impersonates, is an administrator now. Throws ExceptionUserFailure.
    bool IsThreadRunningAsAdmin() const;
    // The same, but also true when the process's user could elevate.
    bool IsUserAdmin() const;

    // False, with the argument unchanged, when Windows does not tell.
    static bool GetCurrentUserName(CVString& name);
    static bool GetCurrentUsersDomain(CVString& domain);
    // The DNS name of the user's domain.
    static bool GetFullyQualifyDomainName(CVString& name);
    // Empty when Windows does not tell.
    static CVString GetUserNameW();
    static CVString GetFullComputerName();

    // When the user's first interactive session began; false and zero when there is none.
    bool GetCurrentUserLogonTime(FILETIME* time) const;

    // ---- The user's folders

    // The special folder, or the Windows folder when there is no such folder.
    CVString GetPersonalFolderPath(int csidl) const;
    // The roaming application data.
    CVString GetUserApplicationDirectory() const;
    CVString GetPersonalFolder() const;
    // Ends with a backslash.
    static CVString GetTempFolderPath();
    // Creates an empty file in the temporary folder and returns its path; empty on failure.
    CVString GetTempFileNameW() const;

// <userenv.h> makes a macro that turns the first of these names into the second.
#pragma push_macro("GetUserProfileDirectory")
#undef GetUserProfileDirectory
    // Of the process's user. Throws ExceptionUserFailure.
    CVString GetUserProfileDirectory() const;
    CVString GetUserProfileDirectoryW() const
    {
        return GetUserProfileDirectory();
    }
#pragma pop_macro("GetUserProfileDirectory")

private:
    HKEY m_hCurrentRoot;
    HKEY m_hChosenRoot;
    CVString m_csComponent;
    bool m_bLowIntegrity = false;
};
