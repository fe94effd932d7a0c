#pragma once

// Replacing a stored file whole while others read it. The new bytes go to a file of their own beside the old one,
// made inside the held folder, and that file is then renamed over the old name in one step: a reader opens the old
// version or the new one, never an empty or a partly written file, and two writers never mix their bytes.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <cstddef>

namespace win32
{

// A name for a new file or folder that no other writer of this machine picks at the same time, a fresh name of the
// process's (FreshName). The library's own listings of its folders pass over entries with such a name.
CVString ReplacementName();
bool IsReplacementName(const CVString& name);

// Gives the entry held by handle (opened with DELETE) the name in the held folder, one name component, relative to the
// folder's handle, so that it comes to lie in that folder whatever has become of the folder's name. With replace
// set, an existing file of that name is replaced, where the system allows it even while others read it with delete
// sharing; without it, an existing name fails with ERROR_ALREADY_EXISTS. False with the system's last error.
bool RenameInFolder(HANDLE entry, HANDLE folder, const CVString& name, bool replace);

enum class Replacement
{
    Done,
    // The new file could not be made beside the old one.
    NotMade,
    // The new bytes could not all be written.
    NotWritten,
    // The system kept refusing to put the new file in place of the old one, as while a reader holds it.
    Refused,
};

// Writes count bytes to a new file in the held folder and renames it over the file of that name, which need not
// exist. A refused replacement is tried again for up to a second. Unless it is Done, the old version is left as it
// was and the new file is deleted.
Replacement ReplaceWhole(HANDLE folder, const CVString& name, const unsigned char* bytes, size_t count);

} // namespace win32
