#pragma once

// Deleting a tree that other users may change. Each entry is held open on itself, without delete sharing, before it
// is checked and while it is used, so that no name on the way can be taken over by a link in between: a link is
// removed as a link and never entered, and files and folders are deleted through their own handles.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <vector>

namespace win32
{

// The root of a full path, where holding its folders starts: "C:\" or "\\server\share\", also after "\\?\" or
// "\\.\" ("\\?\UNC\server\share\"). Empty for a path that has none.
CVString RootOf(const CVString& path);

// Every folder of a full path from its root down to its parent, each held and checked in turn; see PinnedFolders.
// False for a root, which has no parent.
PinnedFolders PinParentsOf(const CVString& path);

// What a held folder lists, never "." or "..".
struct PinnedListing
{
    std::vector<FolderEntry> entries;
    // False when the folder cannot be read at all; complete is false also when an error cut the listing short.
    bool started = false;
    bool complete = false;
};

// One entry of a folder that is held already, itself held open and checked.
class PinnedEntry
{
public:
    enum class Kind
    {
        Missing,
        // Any reparse point, or an entry that cannot be told apart from one.
        Link,
        Folder,
        File,
        // A file with more than one name: deleting through it is refused.
        FileWithOtherNames,
        // An entry that exists but cannot be held.
        Unavailable,
    };

    // Holds the entry with the rights to list and delete it where it grants them, else with those it grants.
    explicit PinnedEntry(const CVString& path);

    Kind GetKind() const { return m_eKind; }
    const CVString& Path() const { return m_csPath; }

    // The entries of a Folder, read through its handle; nothing for any other kind.
    PinnedListing List() const;

    // Removes a Link itself, never what it leads to, and lets go of it: through its handle where that holds the link,
    // else by its path where it leads to a folder. False for any other kind, or when it stays.
    bool RemoveLink();

    // Deletes a File, or a Folder that is empty, through its handle once its attributes are made normal, and lets
    // go of it. True when the path no longer names anything; false for any other kind.
    bool Remove();

private:
    Kind Classify(DWORD openError) const;

    CVString m_csPath;
    UniqueHandle m_hEntry;
    Kind m_eKind;
};

} // namespace win32
