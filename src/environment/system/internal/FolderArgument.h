#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

namespace folder_argument
{

// A folder as callers of the system routines write it: trailing backslashes go, and only when there are none,
// trailing slashes.
inline CVString WithoutTrailingSeparators(CVString folder)
{
    if (folder.GetLength() && folder[folder.GetLength() - 1] == L'\\')
        folder.TrimRight(L'\\');
    else
        folder.TrimRight(L'/');
    return folder;
}

} // namespace folder_argument
