#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

// Holds every folder from the low-integrity base folder down to the storage's folder, each made when missing if
// create is set, and on to the folder that holds the file, which are never made: a name may lead into a folder of
// its own.
win32::PinnedFolders PinFolderOf(const CVString& file, const CVString& folder, bool create);
