#pragma once

// Working below a folder that other users may change. A name there can be taken over at any moment: a folder
// renamed away and a link put in its place sends whatever comes next, with our rights, wherever the link's maker
// chose. So each entry is first held open on itself, without delete sharing, which stops it from being renamed,
// removed or replaced; only then is it checked, and the handle is kept until the work is done.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <vector>

namespace win32
{

// Opens the entry itself, never what a link leads to, sharing reading and writing but not deletion. The handle may
// always read the entry's data (list a folder), whatever access is asked besides: the system weighs the sharing of
// an opener only when it holds such a right, so a handle without one would stop nobody. Others may still open the
// entry to read and write it while it is held, as long as they leave it readable. An entry that another holds with
// the right to delete it, or without sharing, as a writer holds the new version it puts in place, is tried again
// every millisecond for up to a second before the call fails with ERROR_SHARING_VIOLATION.
//
// No disposition that opens an existing entry may also make one (OPEN_ALWAYS, CREATE_ALWAYS): where a system opens
// what a link leads to, that would make the link's target. Make with CREATE_NEW, which fails on any existing name.
// A narrower sharing may be asked; deletion is never shared.
UniqueHandle OpenPinned(const CVString& path, DWORD access = 0, DWORD disposition = OPEN_EXISTING,
                        DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);

// What an entry made inside a held folder is to be.
enum class EntryKind
{
    File,
    Folder,
};

// Makes a new entry of one name inside a held folder, relative to the folder's handle, so that no path is followed
// on the way: whatever has become of the folder's name, the entry lies in the folder that is held. Never opens an
// existing entry, nor what a link at that name leads to, a dangling one included: null with ERROR_ALREADY_EXISTS when
// the name is taken. The new entry is pinned as OpenPinned pins it, with the access asked besides; a file's handle
// reads and writes synchronously. Null with ERROR_INVALID_NAME for anything but one plain name: empty, "." or "..",
// or with a separator or a ':', which would name a stream.
UniqueHandle CreateInFolder(HANDLE folder, const CVString& name, EntryKind kind, DWORD access = 0,
                            DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);

// Opens the existing entry of one plain name inside a held folder, relative to the folder's handle, as OpenPinned
// opens it by path.
UniqueHandle OpenInFolder(HANDLE folder, const CVString& name, DWORD access = 0,
                          DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);

// A name that no other call in the process gives: the prefix, the process's id, a number and the suffix.
CVString FreshName(const CVString& prefix, const CVString& suffix);

// Makes a new file inside a held folder, as CreateInFolder makes it, under the first fresh name of the prefix and the
// suffix that no entry has taken; names left over by a writer that ended early are passed over, up to a hundred. The
// name comes back in name.
UniqueHandle CreateUniqueInFolder(HANDLE folder, const CVString& prefix, const CVString& suffix, DWORD access,
                                  DWORD share, CVString& name);

// Whether an opening failed because the entry, or a folder on its way, is not there.
bool IsMissing(DWORD error);

// The name that the system gives what the handle holds, in its "\\?\" form; empty when it gives none.
CVString FinalName(HANDLE handle);

// Whether the held entry is the one of that plain name inside the held folder, by the names the system gives both. A
// system that opened what a link leads to, a link to a file included, names the link's target instead.
bool IsNamedIn(HANDLE entry, HANDLE folder, const CVString& name);

// Whether the pinned entry at that path is a link (any reparse point), or cannot be told apart from one. Windows
// tells by the handle, which holds the link itself. A system that opened the link's target tells a link to a folder
// by the path, which the pin keeps in place, and a link to a file only by the name that the entry's handle is given,
// against that of the folder that holds it: the held folder's handle when there is one, else the folder opened by the
// path.
bool IsPinnedLink(HANDLE handle, const CVString& path, HANDLE folder = nullptr);

// Whether the pinned entry itself is a reparse point, told by its handle: then the handle holds the link, never what
// it leads to.
bool IsReparsePoint(HANDLE handle);

// Whether the pinned entry is a folder, told by the handle.
bool IsPinnedFolder(HANDLE handle);

// Whether the file has more than one name (a hard link elsewhere writes the same bytes), or its names cannot be
// counted.
bool HasOtherNames(HANDLE handle);

// Deletes the entry, a file or an empty folder, through a handle opened with DELETE, so that the name it stands
// under cannot be swapped in between. Only a handle that holds the entry itself may be given: on a system that opens
// what a link leads to, this deletes the target.
bool DeleteByHandle(HANDLE handle);

// A folder that users cannot change, and the folders of a path below it, each pinned in turn from the top, each
// checked once it is held. While the object lives, the path leads where it was checked to lead. A copy holds the same
// folders through the same handles, and goes on from them on its own: each folder stays held while any copy holds it.
//
//     const win32::PinnedFolders pinned(base, folder, true);
//     const win32::UniqueHandle file = pinned.OpenFile(L"values.ini", true);
//     if (file && pinned.LeadsTo(file.Get(), L"values.ini"))
//         ::WritePrivateProfileStringW(section, key, value, win32::JoinPath(pinned.Path(), L"values.ini"));
class PinnedFolders
{
public:
    // Holds the root, whose own kind is not asked, then each folder of the path below it, opened relative to the one
    // above and made there first when create is set and it is missing, so that a folder made is pinned as soon as it
    // exists. The walk stops at the first folder that is
    // missing, cannot be made or opened, is no folder or is a link, and for a path that is not the root or below it,
    // or that names a level "." or "..".
    PinnedFolders(const CVString& root, const CVString& path, bool create);

    PinnedFolders(const PinnedFolders&) = default;
    PinnedFolders& operator=(const PinnedFolders&) = default;
    PinnedFolders(PinnedFolders&&) noexcept = default;
    PinnedFolders& operator=(PinnedFolders&&) noexcept = default;

    // Whether every folder of the path is held.
    explicit operator bool() const { return m_bComplete; }
    // Whether the walk stopped at a link; the folders above it stay held.
    bool StoppedAtLink() const { return m_bStoppedAtLink; }
    // Whether the walk stopped at a folder that is missing and was not to be made.
    bool StoppedAtMissingFolder() const { return m_bStoppedAtMissingFolder; }
    // Why the walk stopped: the system's error for the folder that could not be opened or made, ERROR_ACCESS_DENIED
    // for a link or an entry that is no folder, ERROR_INVALID_NAME for a path that is not below the root; while the
    // walk is complete, ERROR_SUCCESS.
    DWORD StopError() const { return m_dwStopError; }

    // Holds one folder more, below the last, made first when create is set. False, holding nothing new, for the
    // reasons that stop the walk; a link also sets StoppedAtLink. The extra access is asked besides the pin's own,
    // so DELETE gives a handle that DeleteByHandle can remove the folder through.
    bool Descend(const CVString& name, bool create, DWORD access = 0);
    // Holds each folder of a path below the last one held, as the constructor does.
    bool DescendPath(const CVString& path, bool create);
    // Lets go of the last folder held, never of the root, so that a walk can go on beside it.
    void Ascend();

    // The file of one plain name in the last folder held, opened relative to its handle, and made there first by
    // CreateInFolder when create is set and the name is free, with the access and sharing asked. Null when it cannot
    // be opened or made (the system's last error), and when it is a link, a folder or a file with another name
    // (ERROR_ACCESS_DENIED): nothing is to be read, written or deleted through such a name.
    UniqueHandle OpenFile(const CVString& name, bool create, DWORD access = 0,
                          DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) const;
    // Deletes the file of that name in the last folder held through a handle of its own, once OpenFile has checked
    // it. False when it is missing (ERROR_FILE_NOT_FOUND), refused or cannot be deleted.
    bool RemoveFile(const CVString& name) const;
    // Makes a file of a name not taken, the prefix and a number, in the last folder held, as CreateInFolder makes it,
    // and gives that name.
    UniqueHandle MakeUniqueFile(const CVString& prefix, DWORD access, CVString& name) const;
    // Whether a call by the path of the file held under that name in the last folder reaches that file: the folders
    // are as IsUnchanged finds them, the file is no link, told by its handle, and its path names a file that is no
    // link. Held, neither a folder nor the file can be renamed or have its name taken, so each path leads to what is
    // held. A call that must go by path asks it right before; the last folder then holds an entry, which keeps it
    // from being made a link on systems that link only empty folders.
    bool LeadsTo(HANDLE file, const CVString& name) const;
    // Whether every folder of the path is still held, none below the root has been made a link, told by their
    // handles, and the path of each still names a folder that is no link, which shows a folder renamed away from
    // outside the system, where no handle stops that. Nothing is opened for it, so it also serves a walk that goes on
    // from folders held a while ago, and a call by path that makes a new entry in the last one.
    bool IsUnchanged() const;

    // The last folder held, without a trailing backslash, and its handle. Empty and null when even the root is not.
    CVString Path() const;
    HANDLE Handle() const;

private:
    struct Level
    {
        CVString path;
        SharedHandle handle;
        // The name that the system gives the folder where it lies as asked, the root's own followed by the levels' as
        // they were asked; empty when the system gives the root none.
        CVString finalName;
    };

    bool DescendTo(const CVString& name, bool create, DWORD access);
    // Ends the walk with that error; always false.
    bool Stop(DWORD error);
    bool Hold(const CVString& path);

    std::vector<Level> m_voLevels;
    bool m_bComplete = false;
    bool m_bStoppedAtLink = false;
    bool m_bStoppedAtMissingFolder = false;
    DWORD m_dwStopError = ERROR_SUCCESS;
};

} // namespace win32
