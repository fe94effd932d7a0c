// Construction, the write probes and destruction of the low-rights storage.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/print/Printer.h"
#include "environment/security/internal/HeldLowIntegrityBase.h"
#include "environment/security/internal/UserFolder.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VFolder.h"
#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/internal/LowRightsStorageNames.h"
#include "utilities/utilitiesdll/storage/internal/LowRightsStoragePins.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/internal/StoredFileLock.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Moment.h"

using namespace LowRightsStorageNames;

LowRightsStorage::_StatusCheckEnum LowRightsStorage::m_eDiskStatusCheck = SCE_NOT_PROBED;
LowRightsStorage::_StatusCheckEnum LowRightsStorage::m_eRegistryStatusCheck = SCE_NOT_PROBED;
CriticalResource LowRightsStorage::m_CriticalStaticResource(L"LowRightsStorage");

namespace
{

bool IsEmpty(const wchar_t* text)
{
    return !text || !*text;
}

// The probe's state after a step that failed, by the last error: read-only for the life of the process, unless the
// failure says only that another holds a folder or the file for now. Then the state stays not probed, so that the
// object at hand is read-only and the next one asks again.
LowRightsStorage::_StatusCheckEnum AfterFailure()
{
    return win32::IsPassingHold(::GetLastError()) ? LowRightsStorage::SCE_NOT_PROBED : LowRightsStorage::SCE_READ_ONLY;
}

// The first instance of the process makes sure that the base folder exists, as the spooler itself when in it. A base
// folder that exists but is held by another for now has not failed to be made.
LowRightsStorage::_StatusCheckEnum EnsureBaseFolder()
{
    RevertToPrinterSelfWrapper self;
    self.RemoveImpersonationTokenOnlyIfInSpooler();
    const LowRightsStorage::_StatusCheckEnum status =
        EnsureLowIntegrityBase() ? LowRightsStorage::SCE_NOT_PROBED : AfterFailure();
    self.RestoreImpersonationToken();
    return status;
}

// Whether a probe file can be written and deleted in the base folder, all through its handle: SCE_NOT_PROBED when a
// folder or the file was held by another. The data folder is made on the way.
LowRightsStorage::_StatusCheckEnum ProbeDisk(const CVString& dataFolder)
{
    PinBelowLowIntegrityBase(dataFolder, true);
    const win32::PinnedFolders base =
        PinBelowLowIntegrityBase(User::GetBaseLowIntegrityFolderPathCreatedAtInstall(false), false);
    if (!base)
        return AfterFailure();
    constexpr DWORD kdwProbeAccess = GENERIC_WRITE | DELETE;
    win32::UniqueHandle file = base.OpenFile(kszProbeFile, true, kdwProbeAccess);
    // Anyone may take the name first, with a folder, a link or a file that may not be deleted, which would make the
    // storage read-only for the life of the process; a name of the probe's own beside it tells the same.
    CVString unique;
    if (!file)
        file = base.MakeUniqueFile(kszProbePrefix, kdwProbeAccess, unique);
    const CVString text = CVString(L"[") + kszProbeSection + L"]\r\n" + kszProbeKey + L"=1\r\n";
    const DWORD size = static_cast<DWORD>(text.GetLength() * sizeof(wchar_t));
    const bool writable =
        file && win32::WriteExactly(file.Get(), text.GetLpcwstr(), size) && win32::DeleteByHandle(file.Get());
    return writable ? LowRightsStorage::SCE_WRITABLE : AfterFailure();
}

} // namespace

win32::PinnedFolders PinFolderOf(const CVString& file, const CVString& folder, bool create)
{
    win32::PinnedFolders pinned = PinBelowLowIntegrityBase(folder, create);
    pinned.DescendPath(file.Left(file.ReverseFind(L'\\')), false);
    return pinned;
}

PinnedFile::PinnedFile(const CVString& file, const CVString& folder, bool create, DWORD access, DWORD share)
    : m_oFolders(PinFolderOf(file, folder, create)), m_csName(file.Mid(file.ReverseFind(L'\\') + 1))
{
    Open(create, access, share, {});
}

PinnedFile::PinnedFile(const CVString& file, const CVString& folder, const Maker& make)
    : m_oFolders(PinFolderOf(file, folder, true)), m_csName(file.Mid(file.ReverseFind(L'\\') + 1))
{
    Open(false, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, make);
}

void PinnedFile::Open(bool create, DWORD access, DWORD share, const Maker& make)
{
    if (!m_oFolders)
    {
        m_bMissing = !create && !make && m_oFolders.StoppedAtMissingFolder();
        return;
    }
    m_hFile = m_oFolders.OpenFile(m_csName, create, access, share);
    if (!m_hFile && make && ::GetLastError() == ERROR_FILE_NOT_FOUND && make(m_oFolders, m_csName))
        m_hFile = m_oFolders.OpenFile(m_csName, false, access, share);
    m_bMissing = !m_hFile && !create && !make && ::GetLastError() == ERROR_FILE_NOT_FOUND;
    m_bReached = m_hFile && m_oFolders.LeadsTo(m_hFile.Get(), m_csName);
}

LowRightsStorage::LowRightsStorage(HANDLE printer, const wchar_t* printerName, const wchar_t* folder,
                                   const wchar_t* subFolder, const wchar_t* extension, HKEY /*unused*/)
{
    InitializeObject(printer, true, printerName, folder, nullptr, subFolder, extension);
}

LowRightsStorage::LowRightsStorage(HANDLE printer, const wchar_t* printerName, const wchar_t* folder,
                                   const wchar_t* fileName, const wchar_t* subFolder, const wchar_t* extension,
                                   HKEY /*unused*/)
{
    InitializeObject(printer, true, printerName, folder, fileName, subFolder, extension);
}

LowRightsStorage::LowRightsStorage(HANDLE printer, const wchar_t* folder, const wchar_t* subFolder,
                                   const wchar_t* extension, HKEY /*unused*/)
{
    InitializeObject(printer, false, nullptr, folder, nullptr, subFolder, extension);
}

LowRightsStorage::LowRightsStorage(const wchar_t* printerName, const wchar_t* folder, const wchar_t* subFolder,
                                   const wchar_t* extension, HKEY /*unused*/)
{
    InitializeObject(INVALID_HANDLE_VALUE, false, printerName, folder, nullptr, subFolder, extension);
}

LowRightsStorage::LowRightsStorage(const LowRightsStorage& other) = default;

LowRightsStorage& LowRightsStorage::operator=(const LowRightsStorage& other) = default;

LowRightsStorage::~LowRightsStorage()
{
    // Another process may write a key meanwhile, so the file is checked and deleted under its lock.
    Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        return DeleteIniFileWithoutKeys();
    });
    Quietly(false, [&] { return DeleteLowRightsStorageSpecifiedFolder(m_csDataFolder, false); });
}

void LowRightsStorage::Dump() const {}

void LowRightsStorage::InitializeObject(HANDLE printer, bool perPrinter, const wchar_t* printerName,
                                        const wchar_t* folder, const wchar_t* fileName, const wchar_t* subFolder,
                                        const wchar_t* extension)
{
    // Until it is complete the object stays read-only, and without paths its readers give the defaults.
    m_bDiskReadOnly = true;
    m_bRegistryReadOnly = true;
    Quietly(false, [&] {
        m_pSharedFoldersKept = HeldLowIntegrityBase::Keep();
        CVString name = printerName;
        // A printer that does not open is still named, by its name alone.
        Printer opened;
        if (name.IsEmpty() && Printer::IsValidHandle(printer))
            Printer(printer).GetPrinterName(name);
        else if (!name.IsEmpty() && !Printer::IsValidHandle(printer))
            printer = opened.TryToCreateHandle(name, nullptr);

        {
            const OwnedCriticalResource lock(m_CriticalStaticResource);
            if (m_eDiskStatusCheck == SCE_NOT_PROBED)
                m_eDiskStatusCheck = EnsureBaseFolder();
        }

        const CVString printerFile = VorlaUtilities::ConvertPrinterNameToFilenameCompatible(name, printer);
        CVString storage = User::GetCurrentUsersLowIntegrityFolderPath(false, false);
        if (perPrinter)
            storage = MakeStoragePath(storage, printerFile);
        storage = MakeStoragePath(storage, folder);
        const CVString data = MakeStoragePath(storage, subFolder);
        // Any user may have put it there, to have this user's data, or the spooler's, go where it leads.
        if (IsLinkOnLowIntegrityPath(data))
            return false;
        const wchar_t* iniName = !IsEmpty(fileName)    ? fileName
                                 : !IsEmpty(subFolder) ? subFolder
                                                       : printerFile.GetLpcwstr();

        m_csPrinterNameForRegAndFile = printerFile;
        m_csStorageFolder = storage;
        m_csDataFolder = data;
        m_csIniFilePath =
            MakeStoragePath(MakeStoragePath(data, iniName), IsEmpty(extension) ? kszDefaultExtension : extension);
        IsDiskReadOnly();
        return IsRegistryReadOnly();
    });
}

bool LowRightsStorage::IsDiskReadOnly()
{
    m_bDiskReadOnly = Quietly(true, [&] {
        // One probe at a time. Any user may hold the mutex, so past the bound the probe runs all the same.
        VMutex mutex(kszDiskProbeMutex);
        TakeSharedMutex(mutex);
        if (m_eDiskStatusCheck == SCE_NOT_PROBED)
            m_eDiskStatusCheck = ProbeDisk(m_csDataFolder);
        // Not probed still, when another held the way for a moment: this object stays read-only.
        return m_eDiskStatusCheck != SCE_WRITABLE || m_csIniFilePath.IsEmpty();
    });
    return m_bDiskReadOnly;
}

bool LowRightsStorage::IsReadOnly()
{
    return IsDiskReadOnly();
}

bool LowRightsStorage::IsRegistryReadOnly()
{
    m_bRegistryReadOnly = Quietly(true, [&] {
        VMutex mutex(kszRegistryProbeMutex);
        TakeSharedMutex(mutex);
        if (m_eRegistryStatusCheck == SCE_NOT_PROBED)
            m_eRegistryStatusCheck = SCE_READ_ONLY;
        return true;
    });
    return true;
}

CVString LowRightsStorage::MakeStoragePath(const wchar_t* base, const wchar_t* part)
{
    CVString path = base;
    if (IsEmpty(part))
        return path;
    if (part[0] != L'.' && !path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
        path += L'\\';
    return path + part;
}

CVString LowRightsStorage::GetStoragePath(const wchar_t* name) const
{
    return IsEmpty(name) ? m_csDataFolder : m_csDataFolder + L'\\' + name;
}

CVString LowRightsStorage::GetPrinterNameForRegAndFile() const
{
    return m_csPrinterNameForRegAndFile;
}

bool LowRightsStorage::DeleteLowRightsStorageSpecifiedFolder(const CVString& folder, bool recursive)
{
    // A link below the base folder may lead anywhere, and a folder found through it is not ours. The folders above
    // stay held meanwhile, so that the path keeps leading to the folder that was checked.
    const int last = folder.ReverseFind(L'\\');
    win32::PinnedFolders pinned = PinBelowLowIntegrityBase(folder.Left(last), false);
    if (!pinned)
        return false;
    if (recursive)
        return !IsLinkOnLowIntegrityPath(folder) && VFolder::DoesFolderExist(folder) == 1 &&
               OperatingSystem::DeleteDirectoryRecursively(folder, true) == 1;
    // Removed through its own handle, once it is seen to hold nothing: a handle that may delete it stops everyone else
    // from holding the folder while it is open, so it is not asked for a folder that is in use. A folder put in its
    // place meanwhile loses nothing: the file system deletes no folder that holds an entry.
    const CVString name = folder.Mid(last + 1);
    if (!pinned.Descend(name, false))
        return false;
    const win32::FolderListing entries(folder);
    if (!entries || entries.begin() != entries.end())
        return false;
    pinned.Ascend();
    return pinned.Descend(name, false, DELETE) && win32::DeleteByHandle(pinned.Handle());
}

bool LowRightsStorage::DeleteLowRightsStorageFolder(bool storageFolder, bool recursive)
{
    return Quietly(false, [&] {
        return DeleteLowRightsStorageSpecifiedFolder(storageFolder ? m_csStorageFolder : m_csDataFolder, recursive);
    });
}
