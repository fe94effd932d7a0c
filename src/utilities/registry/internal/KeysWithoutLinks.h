#pragma once

// Working below registry keys that other users may change. Whoever may make a key there may make it a link, which
// leads to any key of the machine, and the system follows a link wherever a path passes through it: a deletion, a
// write or a read would reach the link's target with our rights. So a path is opened one level at a time, each
// relative to its parent's handle and as itself (REG_OPTION_OPEN_LINK), and each level is checked before it is
// entered. A link is never followed: it is refused where a key is to be used, and deleted as itself, through its own
// handle, where a key is to be deleted.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <vector>
#include <windows.h>

namespace registry
{

// Whether the key, opened as itself with KEY_QUERY_VALUE, is a link, or cannot be told apart from one.
bool IsLink(HKEY key);

// The key at the path below the parent, whose handle may have been opened with any access. Each level, the last one
// included, is opened as itself with KEY_QUERY_VALUE, the last one also with the access asked. With create, a
// missing level is made relative to its parent, non-volatile. Empty levels are skipped; no level at all gives a new
// handle to the parent itself. Null when a level is missing (ERROR_FILE_NOT_FOUND), cannot be opened or made (the
// system's status), or is a link (ERROR_ACCESS_DENIED); the status is left in status.
win32::UniqueKey OpenWithoutLinks(HKEY parent, const CVString& path, REGSAM access, bool create, LSTATUS& status);

// The key at the path below the root. Every user may make keys below the shared low-integrity key, so where the path
// lies below it, the part down to that key is opened, or made, as the system does, and each level below it as
// OpenWithoutLinks does. Any other path, which only administrators or its hive's own user may change, is opened or
// made as the system does, with the access asked. Null with the status as for OpenWithoutLinks.
win32::UniqueKey OpenBelowRoot(HKEY root, const CVString& path, REGSAM access, bool create, LSTATUS& status);

// The names of the sub-keys of the key at the path, opened as OpenWithoutLinks does; none when it does not open.
std::vector<CVString> SubKeyNamesWithoutLinks(HKEY parent, const CVString& path);

// Deletes the key at the path below the parent with every key below it, walking the tree by handle: each key is
// deleted through its own handle once its sub-keys are gone, and a link met below the levels of the path, or as its
// last level, is deleted as a link and never entered. A link on the way to the last level stops the deletion
// (ERROR_ACCESS_DENIED). The status of the first failure, ERROR_SUCCESS when the whole tree is gone; what could be
// deleted before a failure stays deleted.
LSTATUS DeleteTreeWithoutLinks(HKEY parent, const CVString& path);

// Deletes the key at the path through its own handle, a link as a link, when it has no sub-keys; the levels on the
// way are opened as OpenWithoutLinks does. The system's status.
LSTATUS DeleteKeyWithoutLinks(HKEY parent, const CVString& path);

} // namespace registry
