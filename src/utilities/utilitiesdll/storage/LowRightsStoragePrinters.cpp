// What the low-rights storage does for a printer as a whole.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/print/Printer.h"
#include "environment/security/internal/UserFolder.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VFolder.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/internal/LowRightsStorageNames.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <shlwapi.h>

using namespace LowRightsStorageNames;

namespace
{

CVString NameOf(HANDLE printer)
{
    CVString name;
    Printer(printer).GetPrinterName(name);
    return name;
}

// Deletes the key's sub-key with its tree, when the key opens.
void DeleteSubKeyTree(const CVString& keyName, const CVString& subKey)
{
    win32::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_WRITE, key.Put()) == ERROR_SUCCESS)
        ::SHDeleteKeyW(key.Get(), subKey);
}

} // namespace

void LowRightsStorage::SetLowRightsDriverFlag(HANDLE printer)
{
    Quietly(false, [&] {
        Printer held(printer);
        SetLowRightsDriverFlag(held);
        return true;
    });
}

void LowRightsStorage::SetLowRightsDriverFlag(Printer& printer)
{
    Quietly(false, [&] {
        return printer.SetPrinterDataString(kszDriverFlagValue, CVString::FormatString(L"%ld", klDriverFlagVersion));
    });
}

bool LowRightsStorage::IsLowRightsDriver(CVString& printerName)
{
    return Quietly(false, [&] {
        Printer printer(printerName, false);
        return printer.IsValidHandle() &&
               !printer.GetPrinterDataString(Printer::kszDriverDataKey, kszDriverFlagValue).IsEmpty();
    });
}

bool LowRightsStorage::CopyLowRightsStoragePrinterDataFromSystemUser(HANDLE printer)
{
    return Quietly(false, [&] {
        if (!Printer::IsValidHandle(printer))
            return false;
        const CVString printerFile = VorlaUtilities::ConvertPrinterNameToFilenameCompatible(NameOf(printer), printer);
        const CVString ports = VorlaUtilities::GetPrinterPortsKey();
        const CVString source = User::GetSpoolersLowIntegrityFolderPath(true) + MakeStoragePath(printerFile, ports);
        const CVString target = MakeStoragePath(
            MakeStoragePath(User::GetCurrentUsersLowIntegrityFolderPath(true, false), printerFile), ports);
        // A link below the base folder may lead anywhere; nothing is copied from or into one.
        if (IsLinkBelowLowIntegrityBase(source) || IsLinkBelowLowIntegrityBase(target))
            return false;
        if (VFolder::DoesFolderExist(target) == 1)
            return true;
        // Into a folder that exists, every shell copies the same way.
        if (!OperatingSystem::CreateDirectoryW(target))
            return false;
        if (OperatingSystem::CopyDirectoryUsingShell(source, target))
            return true;
        // Else the next call would take the empty folder for the user's own.
        ::RemoveDirectoryW(target);
        return false;
    });
}

bool LowRightsStorage::CleanUpLowAreaFromHKLM(HANDLE printer)
{
    return Quietly(false, [&] {
        if (!Printer::IsValidHandle(printer))
            return false;
        const CVString subKey = VorlaUtilities::ConvertPrinterNameToRegistryKey(NameOf(printer), printer);
        // An empty name would aim at the whole low-integrity key.
        if (subKey.IsEmpty())
            return false;
        const CVString userKey = User::GetCurrentUsersLowIntegrityRegKeyName();
        RevertToPrinterSelfWrapper self;
        self.RemoveImpersonationToken();
        DeleteSubKeyTree(userKey, subKey);
        DeleteSubKeyTree(User::GetSpoolersLowIntegrityRegKeyName(), subKey);
        self.RestoreImpersonationToken();
        return true;
    });
}
