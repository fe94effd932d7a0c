// Where a user's caches for one printer lie.

#include "environment/print/Printer.h"
#include "environment/security/internal/UserFolder.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

// Only ASCII letters change in the C locale, and the names of stored files depend on that.
CVString InLowerCase(CVString text)
{
    text.MakeLower();
    return text;
}

} // namespace

void User::GetCurrentUsersRegKeyNameForPrinter(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                               CVString& keyName)
{
    CVString name = printerName;
    if (name.IsEmpty())
        Printer(printer).GetPrinterName(name);
    root = HKEY_LOCAL_MACHINE;
    keyName = GetCurrentUsersLowIntegrityRegKeyName() + VorlaUtilities::ConvertPrinterNameToRegistryKey(name, printer);
}

void User::GetCurrentUsersRegKeyForPtPcCache(HANDLE printer, const wchar_t* printerName, HKEY& root, CVString& keyName)
{
    GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, keyName);
    keyName = keyName + L'\\' + GetPtPcCacheRegKeyName();
}

void User::GetCurrentUsersRegKeyForDevmodeMergeCache(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                     CVString& keyName)
{
    GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, keyName);
    keyName = keyName + L'\\' + GetDevmodeMergeCacheEntriesRegKeyName();
}

void User::GetCurrentUsersRegKeyForDevmode1stLevelCache(HANDLE printer, const wchar_t* printerName, HKEY& root,
                                                        CVString& keyName)
{
    GetCurrentUsersRegKeyForDevmodeMergeCache(printer, printerName, root, keyName);
}

CVString User::GetCurrentUsersFolderPathForPtPcCache(HANDLE printer, const CVString& printerName, bool create,
                                                     long& status, const wchar_t* folder)
{
    status = ERROR_SUCCESS;
    CVString path = folder;
    if (path.IsEmpty())
        path = GetCurrentUsersLowIntegrityFolderPath(/*create=*/false, /*trailingSlash=*/true);
    OperatingSystem::MakeSurePathEndsWithBackslash(path);
    path += VorlaUtilities::ConvertPrinterNameToRegistryKey(printerName, printer) + L'\\' + GetPtPcCacheRegKeyName();
    if (create)
        CreateUserFolder(path, L"User::GetCurrentUsersFolderPathForPtPcCache");
    return path;
}

CVString User::GetCurrentUsersDevmodeMergeCacheFileName(const CVString& printerKey)
{
    return CVString::FormatString(L"l2c_%x.cache", Hash32::GetHash32(InLowerCase(printerKey)));
}

CVString User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(const CVString& printerKey, const wchar_t* /*userName*/,
                                                               const wchar_t* ownerFolder, const wchar_t* /*unused*/,
                                                               bool create)
{
    CVString folder = ownerFolder && *ownerFolder
                          ? GetBaseLowIntegrityFolderPathCreatedAtInstall(/*trailingSlash=*/true) + ownerFolder + L'\\'
                          : GetCurrentUsersLowIntegrityFolderPath(/*create=*/true, /*trailingSlash=*/true);
    folder += InLowerCase(printerKey) + L'\\' + GetDevmodeMergeCacheEntriesRegKeyName();
    if (create)
        CreateUserFolder(folder, L"User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath");
    return folder + L'\\' + GetCurrentUsersDevmodeMergeCacheFileName(printerKey);
}
