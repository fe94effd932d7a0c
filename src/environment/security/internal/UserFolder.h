#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// Creates a folder with its ancestors, if it can. When one of them is the low-integrity base folder, that gets its
// rights and its label, which nothing would add later.
void CreateUserFolder(const CVString& folder);
