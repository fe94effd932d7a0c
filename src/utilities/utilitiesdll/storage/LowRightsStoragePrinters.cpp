// What the low-rights storage does for a printer as a whole.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/print/Printer.h"
#include "environment/security/internal/UserFolder.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VFolder.h"
#include "utilities/registry/internal/KeysWithoutLinks.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/internal/LowRightsStorageNames.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"
#include "utilities/utilitiesdll/win32/ReplaceWhole.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <vector>

using namespace LowRightsStorageNames;

namespace
{

CVString NameOf(HANDLE printer)
{
    CVString name;
    Printer(printer).GetPrinterName(name);
    return name;
}

// Deletes the key's sub-key with its tree. Any user may have made a link of any key there: none is followed.
void DeleteSubKeyTree(const CVString& keyName, const CVString& subKey)
{
    registry::DeleteTreeWithoutLinks(HKEY_LOCAL_MACHINE, keyName + L'\\' + subKey);
}

constexpr DWORD kdwCopyChunk = 64 * 1024;

// Copies what from holds, and then its attributes and times, into the new file into.
bool CopyBytesAndTimes(HANDLE from, HANDLE into)
{
    std::vector<BYTE> chunk(kdwCopyChunk);
    for (DWORD read = 0; ::ReadFile(from, chunk.data(), kdwCopyChunk, &read, nullptr);)
    {
        if (read == 0)
        {
            FILE_BASIC_INFO basic{};
            return ::GetFileInformationByHandleEx(from, FileBasicInfo, &basic, sizeof(basic)) &&
                   ::SetFileInformationByHandle(into, FileBasicInfo, &basic, sizeof(basic));
        }
        if (!win32::WriteExactly(into, chunk.data(), read))
            return false;
    }
    return false;
}

// Copies the bytes, attributes and times of the file of that name in the last folder held in from into a new file of
// that name, made in the last folder held in into, so never through a name that was there before.
bool CopyPinnedFile(const win32::PinnedFolders& from, const win32::PinnedFolders& into, const CVString& name)
{
    const win32::UniqueHandle source = from.OpenFile(name, false, GENERIC_READ);
    const win32::UniqueHandle target = source ? win32::CreateInFolder(into.Handle(), name, win32::EntryKind::File,
                                                                      GENERIC_WRITE | FILE_WRITE_ATTRIBUTES)
                                              : win32::UniqueHandle();
    if (!target)
        return false;
    return CopyBytesAndTimes(source.Get(), target.Get());
}

bool CopyPinnedTree(win32::PinnedFolders& from, win32::PinnedFolders& into);

// The sub-folder is held on both sides while it is copied; a link there stops the copy.
bool CopyPinnedFolder(win32::PinnedFolders& from, win32::PinnedFolders& into, const CVString& name)
{
    if (!from.Descend(name, false) || !into.Descend(name, true))
        return false;
    const bool copied = CopyPinnedTree(from, into);
    from.Ascend();
    into.Ascend();
    return copied;
}

// What the last folder held in from holds, into the last folder held in into. A file or folder that a writer is still
// filling, to put it in place of another once it is whole, is not yet part of the tree.
bool CopyPinnedTree(win32::PinnedFolders& from, win32::PinnedFolders& into)
{
    const win32::FolderListing entries(from.Path());
    if (!entries || !entries.IsComplete())
        return false;
    for (const win32::FolderEntry& entry : entries)
    {
        if (win32::IsReplacementName(entry.name))
            continue;
        const bool copied =
            entry.IsFolder() ? CopyPinnedFolder(from, into, entry.name) : CopyPinnedFile(from, into, entry.name);
        if (!copied)
            return false;
    }
    return true;
}

// Copies what from holds into a new folder beside the one of that name in into, which then takes the name through its
// handle: a reader of the user's folder finds the whole copy or none. A copy made meanwhile by another is kept.
bool CopyIntoPlace(win32::PinnedFolders& from, win32::PinnedFolders& into, const CVString& name)
{
    const HANDLE parent = into.Handle();
    const CVString copy = win32::ReplacementName();
    if (!into.Descend(copy, true, DELETE))
        return false;
    const bool copied = CopyPinnedTree(from, into);
    const bool placed = copied && win32::RenameInFolder(into.Handle(), parent, name, false);
    const bool another = copied && !placed && ::GetLastError() == ERROR_ALREADY_EXISTS;
    into.Ascend();
    if (placed)
        return into.Descend(name, false);
    // Else the next call would take what was made for the user's own.
    OperatingSystem::DeleteDirectoryRecursively(win32::JoinPath(into.Path(), copy), true);
    return another && into.Descend(name, false);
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
        const CVString targetParent =
            MakeStoragePath(User::GetCurrentUsersLowIntegrityFolderPath(true, false), printerFile);
        // Both trees are held from the base folder down while the copy runs: nothing is copied from or into a link.
        win32::PinnedFolders from = PinBelowLowIntegrityBase(source, false);
        win32::PinnedFolders into = PinBelowLowIntegrityBase(targetParent, true);
        if (from.StoppedAtLink() || !into)
            return false;
        const CVString target = MakeStoragePath(targetParent, ports);
        if (VFolder::DoesFolderExist(target) == 1)
            return into.Descend(ports, false);
        return from && CopyIntoPlace(from, into, ports);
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
