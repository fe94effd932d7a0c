// MiscRoutines: copying files and folders under an overwrite policy.

#include "environment/system/internal/FolderArgument.h"
#include "environment/system/MiscRoutines.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <optional>
#include <shlwapi.h>
#include <tuple>

namespace
{

using folder_argument::WithoutTrailingSeparators;
using VersionEnum = MiscRoutines::VersionEnum;

// What became of one copy. A declined copy is what the policy wanted, unlike a failed one.
enum class Outcome
{
    Copied,
    Declined,
    Failed,
};

bool Exists(const CVString& path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// A file or folder as the file system knows it, whatever the spelling of its path.
using Identity = std::tuple<DWORD, DWORD, DWORD>;

std::optional<Identity> IdentityOf(const CVString& path)
{
    const win32::UniqueHandle file(::CreateFileW(path, FILE_READ_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.Get(), &information))
        return std::nullopt;
    return Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// Whether the source is the destination, or lies somewhere inside it.
bool IsSameOrInside(const CVString& source, const CVString& destination)
{
    const auto target = IdentityOf(destination);
    auto path = win32::FullPath(source);
    if (!target || !path)
        return false;
    for (CVString level = *path;;)
    {
        if (IdentityOf(level) == target)
            return true;
        level.TrimRight(L'\\');
        const int parent = level.ReverseFind(L'\\');
        if (parent <= 0)
            return false;
        level = level.Left(parent);
    }
}

VersionEnum CompareNumbers(unsigned long long first, unsigned long long second)
{
    if (first == second)
        return MiscRoutines::VE_Same;
    return first > second ? MiscRoutines::VE_FirstNewer : MiscRoutines::VE_FirstOlder;
}

// By version resources where there are any, else by last-write times.
VersionEnum CompareForCopy(const CVString& source, const CVString& destination)
{
    if (!Exists(destination))
        return MiscRoutines::VE_FirstNewer;

    OperatingSystem sourceFile;
    OperatingSystem destinationFile;
    unsigned long long sourceVersion = 0;
    unsigned long long destinationVersion = 0;
    const bool sourceHasVersion = sourceFile.GetFileVersion(source, sourceVersion);
    const bool destinationHasVersion = destinationFile.GetFileVersion(destination, destinationVersion);
    if (sourceHasVersion && destinationHasVersion)
        return CompareNumbers(sourceVersion, destinationVersion);
    if (sourceHasVersion != destinationHasVersion)
        return sourceHasVersion ? MiscRoutines::VE_FirstNewer : MiscRoutines::VE_FirstOlder;

    WIN32_FILE_ATTRIBUTE_DATA sourceData{};
    WIN32_FILE_ATTRIBUTE_DATA destinationData{};
    const bool sourceRead = ::GetFileAttributesExW(source, GetFileExInfoStandard, &sourceData);
    const bool destinationRead = ::GetFileAttributesExW(destination, GetFileExInfoStandard, &destinationData);
    if (sourceRead && destinationRead)
    {
        const LONG order = ::CompareFileTime(&sourceData.ftLastWriteTime, &destinationData.ftLastWriteTime);
        return order == 0  ? MiscRoutines::VE_Same
               : order > 0 ? MiscRoutines::VE_FirstNewer
                           : MiscRoutines::VE_FirstOlder;
    }
    if (sourceRead != destinationRead)
        return sourceRead ? MiscRoutines::VE_FirstNewer : MiscRoutines::VE_FirstOlder;
    return MiscRoutines::VE_CannotCompare;
}

bool PolicyChooses(MiscRoutines::OverwriteFilesEnum policy, VersionEnum comparison)
{
    return comparison == MiscRoutines::VE_FirstNewer ||
           (policy == MiscRoutines::OFE_IfNewerOrSame && comparison == MiscRoutines::VE_Same);
}

// Overwritten in place, never deleted first, so that a copy that fails leaves the old file.
Outcome OverwriteFile(const CVString& source, const CVString& destination)
{
    if (Exists(destination))
        ::SetFileAttributesW(destination, FILE_ATTRIBUTE_NORMAL);
    return ::CopyFileW(source, destination, FALSE) ? Outcome::Copied : Outcome::Failed;
}

Outcome ReplaceFolder(const CVString& source, const CVString& destination)
{
    if (Exists(destination))
    {
        ::SetFileAttributesW(destination, FILE_ATTRIBUTE_NORMAL);
        OperatingSystem::DeleteDirectoryUsingShell(destination);
    }
    if (!OperatingSystem::CreateDirectoryW(destination))
        return Outcome::Failed;
    return OperatingSystem::CopyDirectoryUsingShell(source, destination) ? Outcome::Copied : Outcome::Failed;
}

Outcome CopyUnderPolicy(const CVString& source, const CVString& destination, MiscRoutines::OverwriteFilesEnum policy,
                        bool isFolder)
{
    if (source.IsBlank() || destination.IsBlank() || !::PathFileExistsW(source))
        return Outcome::Failed;
    // A folder that is replaced is deleted first, so it must not hold the source.
    if (isFolder ? IsSameOrInside(source, destination)
                 : IdentityOf(source) && IdentityOf(source) == IdentityOf(destination))
        return Outcome::Failed;

    switch (policy)
    {
    case MiscRoutines::OFE_Always:
        return isFolder ? ReplaceFolder(source, destination) : OverwriteFile(source, destination);
    case MiscRoutines::OFE_Never:
        if (isFolder || Exists(destination))
            return Outcome::Declined;
        return ::CopyFileW(source, destination, TRUE) ? Outcome::Copied : Outcome::Failed;
    case MiscRoutines::OFE_IfNewer:
    case MiscRoutines::OFE_IfNewerOrSame:
        if (!PolicyChooses(policy, CompareForCopy(source, destination)))
            return Outcome::Declined;
        return isFolder ? ReplaceFolder(source, destination) : OverwriteFile(source, destination);
    default:
        return Outcome::Failed;
    }
}

} // namespace

bool MiscRoutines::VCopyFile(CVString source, CVString destination, OverwriteFilesEnum policy, bool, bool isFolder)
{
    return CopyUnderPolicy(source, destination, policy, isFolder) == Outcome::Copied && !isFolder;
}

bool MiscRoutines::VCopyFileDir(CVString source, CVString destination, CVString pattern, bool createFolders,
                                bool cleanDestination, OverwriteFilesEnum policy, bool)
{
    source = WithoutTrailingSeparators(source);
    destination = WithoutTrailingSeparators(destination);
    if (source == L"." || source == L".." || !win32::IsFolder(source))
        return false;
    if (const auto same = IdentityOf(source); same && same == IdentityOf(destination))
        return false;

    if (cleanDestination)
        DeleteDir(destination, false, false, true);
    if (createFolders && !Exists(destination))
        OperatingSystem::CreateDirectoryW(destination);
    if (!Exists(destination))
        return false;

    bool allDone = true;
    for (const win32::FolderEntry& entry : win32::FolderListing(source, pattern))
    {
        const CVString target = destination + L'\\' + entry.name;
        if (entry.IsFolder() && createFolders && !Exists(target))
            OperatingSystem::CreateDirectoryW(target);
        allDone = CopyUnderPolicy(entry.path, target, policy, entry.IsFolder()) != Outcome::Failed && allDone;
    }
    return allDone;
}
