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

// Opens the entry itself, never what a link leads to, sharing reading and writing but not deletion. The sharing
// binds other openers only while the handle has a right to read, write or delete: without one, nothing is pinned.
// The default, listing a folder (reading a file) and its attributes, is the least that pins.
UniqueHandle OpenPinned(const CVString& path, DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                        DWORD disposition = OPEN_EXISTING);

// Whether the pinned entry at that path is a link (any reparse point), or cannot be told apart from one. Windows
// tells by the handle, which holds the link itself; a system that opened the link's target tells only by the path,
// which the pin keeps in place.
bool IsPinnedLink(HANDLE handle, const CVString& path);

// Whether the pinned entry is a folder, told by the handle.
bool IsPinnedFolder(HANDLE handle);

// Whether the file has more than one name (a hard link elsewhere writes the same bytes), or its names cannot be
// counted.
bool HasOtherNames(HANDLE handle);

// A folder that users cannot change, and the folders of a path below it, each pinned in turn from the top, each
// checked once it is held. While the object lives, the path leads where it was checked to lead.
//
//     const win32::PinnedFolders pinned(base, folder, true);
//     if (pinned)
//         ::WritePrivateProfileStringW(section, key, value, win32::JoinPath(pinned.Path(), L"values.ini"));
class PinnedFolders
{
public:
    // Holds the root, whose own kind is not asked, then each folder of the path below it, made first when create is
    // set. The walk stops at the first folder that is missing, cannot be made or opened, is no folder or is a link,
    // and for a path that is not the root or below it, or that names a level "." or "..".
    PinnedFolders(const CVString& root, const CVString& path, bool create);

    PinnedFolders(PinnedFolders&&) noexcept = default;
    PinnedFolders& operator=(PinnedFolders&&) noexcept = default;

    // Whether every folder of the path is held.
    explicit operator bool() const { return m_bComplete; }
    // Whether the walk stopped at a link; the folders above it stay held.
    bool StoppedAtLink() const { return m_bStoppedAtLink; }

    // Holds one folder more, below the last, made first when create is set. False, holding nothing new, for the
    // reasons that stop the walk; a link also sets StoppedAtLink.
    bool Descend(const CVString& name, bool create);

    // The last folder held, without a trailing backslash, and its handle. Empty and null when even the root is not.
    CVString Path() const;
    HANDLE Handle() const;

private:
    struct Level
    {
        CVString path;
        UniqueHandle handle;
    };

    bool DescendTo(const CVString& path, bool create);
    bool Hold(const CVString& path);

    std::vector<Level> m_voLevels;
    bool m_bComplete = false;
    bool m_bStoppedAtLink = false;
};

} // namespace win32
