// OperatingSystem: making, deleting and copying folders.

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/PinnedTree.h"
#include "utilities/utilitiesdll/win32/Scope.h"

#include <algorithm>
#include <shellapi.h>

namespace
{

// The results of DeleteDirectoryRecursively.
constexpr int knDone = 1;
constexpr int knFailed = 0;
constexpr int knFolderRemains = -1;

constexpr int knDriveRootLength = 3;
constexpr int knNotFound = -1;

bool MakeLevel(const CVString& path)
{
    if (::CreateDirectoryW(path, nullptr))
        return true;
    const win32::LastErrorKeeper keeper;
    return win32::IsFolder(path);
}

// The index of the backslash that follows the drive or the server's name.
int FindEndOfRoot(const CVString& path)
{
    if (const int colon = path.Find(L":\\"); colon != knNotFound)
        return colon + 1;
    const int server = path.Find(L"\\\\");
    return server == knNotFound ? knNotFound : path.Find(L'\\', server + 2);
}

bool MakeAncestors(const CVString& path)
{
    const int root = FindEndOfRoot(path);
    if (root == knNotFound)
        return true;
    for (int end = path.Find(L'\\', root + 1); end != knNotFound; end = path.Find(L'\\', end + 1))
    {
        if (!MakeLevel(path.Left(end)))
            return false;
    }
    return true;
}

// With a trailing separator, a path may stand for a link's target in place of the link.
CVString WithoutTrailingSeparators(CVString path)
{
    path.TrimRight(L"\\/");
    return path;
}

bool DeleteMatchingFiles(const CVString& folder, const CVString& pattern)
{
    if (const CVString link = WithoutTrailingSeparators(folder); win32::IsLink(link))
    {
        ::RemoveDirectoryW(link);
        return true;
    }

    const win32::FolderListing entries(folder);
    if (!entries)
        return false;
    for (const win32::FolderEntry& match : win32::FolderListing(folder, pattern))
    {
        if (!match.IsFolder() && ::SetFileAttributesW(match.path, FILE_ATTRIBUTE_NORMAL))
            ::DeleteFileW(match.path);
    }
    for (const win32::FolderEntry& entry : entries)
    {
        if (entry.IsFolder())
            DeleteMatchingFiles(entry.path, pattern);
    }
    ::RemoveDirectoryW(folder);
    return true;
}

int DeleteTree(win32::PinnedEntry& folder, bool descend);

// A name that ends with a dot or a space cannot be spelt in a path: the system would take it for another entry, or
// for the folder that holds it.
bool CanBeNamed(const CVString& name)
{
    return !name.IsEmpty() && name[name.GetLength() - 1] != L'.' && name[name.GetLength() - 1] != L' ';
}

// An entry of a folder that is being deleted: the same result as the folder's.
int DeleteEntry(win32::PinnedEntry& entry, bool descend)
{
    using Kind = win32::PinnedEntry::Kind;
    switch (entry.GetKind())
    {
    case Kind::Missing:
        return knDone;
    case Kind::Link:
        return entry.RemoveLink() ? knDone : knFolderRemains;
    case Kind::Folder:
        return DeleteTree(entry, descend);
    case Kind::File:
        return entry.Remove() ? knDone : knFailed;
    default:
        return knFailed;
    }
}

int DeleteTree(win32::PinnedEntry& folder, bool descend)
{
    const win32::PinnedListing listing = folder.List();
    if (!listing.started)
        return knDone;

    bool keptSubfolder = false;
    for (const win32::FolderEntry& entry : listing.entries)
    {
        if (entry.IsFolder() && !descend)
        {
            keptSubfolder = true;
            continue;
        }
        if (!CanBeNamed(entry.name))
            return knFailed;
        win32::PinnedEntry child(entry.path);
        if (DeleteEntry(child, descend) != knDone)
            return knFailed;
    }
    if (!listing.complete)
        return knFailed;
    return keptSubfolder || folder.Remove() ? knDone : knFolderRemains;
}

// The shell would walk into a link and delete what lies behind it, so the links go first; one that stays keeps the
// shell out.
bool RemoveLinksBelow(const CVString& folder)
{
    for (const win32::FolderEntry& entry : win32::FolderListing(folder))
    {
        if (entry.IsFolder() && !(entry.IsLink() ? ::RemoveDirectoryW(entry.path) : RemoveLinksBelow(entry.path)))
            return false;
    }
    return true;
}

// The shell takes lists of paths, which end with a second terminator.
CVString AsShellList(const CVString& path)
{
    return path + CVString(L'\0', 1);
}

bool RunShellOperation(UINT operation, const wchar_t* sources, const wchar_t* targets)
{
    SHFILEOPSTRUCTW request{.wFunc = operation,
                            .pFrom = sources,
                            .pTo = targets,
                            .fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI};
    return ::SHFileOperationW(&request) == 0;
}

} // namespace

bool OperatingSystem::CreateDirectoryW(const CVString& path)
{
    if (MakeLevel(path))
        return true;
    CVString folder = path;
    RemoveTrailingBackslashIfPresent(folder);
    return MakeAncestors(folder) && MakeLevel(folder);
}

bool OperatingSystem::DeleteDirectory(const CVString& folder, const CVString& pattern)
{
    if (folder == L"." || folder == L"..")
        return true;
    if (folder.IsEmpty() || !win32::FullPath(pattern))
        return false;
    // Resolved once, because another thread may change the current directory during the walk.
    const auto root = win32::FullPath(folder);
    return root && DeleteMatchingFiles(*root, pattern);
}

int OperatingSystem::DeleteDirectoryRecursively(CVString folder, bool descend)
{
    RemoveTrailingBackslashIfPresent(folder);
    if (folder.GetLength() <= knDriveRootLength)
        return knFailed;
    // Resolved once, because another thread may change the current directory during the walk. Resolved, "C://" or
    // "C:\x\.." is seen to be a drive's root too.
    const auto root = win32::FullPath(folder);
    if (!root)
        return knFailed;
    const CVString tree = WithoutTrailingSeparators(*root);
    if (tree.GetLength() <= std::max(knDriveRootLength, win32::RootOf(tree).GetLength()))
        return knFailed;

    // Every folder above the tree, and then each folder of the tree while it is walked, is held before it is checked,
    // so that none can be renamed and replaced by a link to elsewhere. A link above the tree could have been put
    // there by anyone who may write beside it, so the tree is not deleted.
    const win32::PinnedFolders parents = win32::PinParentsOf(tree);
    if (!parents)
        return parents.StoppedAtLink() ? knFailed : knDone;
    win32::PinnedEntry top(tree);
    switch (top.GetKind())
    {
    case win32::PinnedEntry::Kind::Link:
    case win32::PinnedEntry::Kind::Folder:
        return DeleteEntry(top, descend);
    default:
        // As for a folder that cannot be listed.
        return knDone;
    }
}

bool OperatingSystem::DeleteDirectoryUsingShell(const CVString& folder)
{
    if (folder.IsEmpty())
        return false;
    // Resolved once, so that the shell deletes the very tree whose links were removed, wherever the current directory
    // has gone meanwhile.
    const auto path = win32::FullPath(folder);
    if (!path)
        return false;
    if (const CVString link = WithoutTrailingSeparators(*path); win32::IsLink(link) && win32::IsFolder(link))
        return ::RemoveDirectoryW(link);
    return RemoveLinksBelow(*path) && RunShellOperation(FO_DELETE, AsShellList(*path), nullptr);
}

bool OperatingSystem::CopyFileOrDirectoryUsingShell(const CVString& source, const CVString& target)
{
    return !source.IsEmpty() && !target.IsEmpty() &&
           RunShellOperation(FO_COPY, AsShellList(source), AsShellList(target));
}

bool OperatingSystem::CopyDirectoryUsingShell(const CVString& source, const CVString& target)
{
    // To the shell, a pattern that matches nothing need not be a failure.
    return win32::IsFolder(source) && CopyFileOrDirectoryUsingShell(win32::JoinPath(source, L"*.*"), target);
}
