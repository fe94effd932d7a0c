#pragma once

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

// Every user may make, rename and delete entries below the low-integrity base folder, so a link there may lead
// another user's files, or the spooler's, wherever its maker chose.

// Whether a folder of the path below the low-integrity base folder, the path itself included, is a link (any reparse
// point). False for a path outside the base folder. Only for a look: what is then written, made or deleted is to be
// held first (PinBelowLowIntegrityBase), since the answer may be out of date as soon as it is given.
bool IsLinkBelowLowIntegrityBase(const CVString& path);

// Holds the base folder and every folder below it down to the folder, each made when missing if create is set, each
// checked for a link once it is held. Complete only for a folder at or below the base folder.
win32::PinnedFolders PinBelowLowIntegrityBase(const CVString& folder, bool create);

// Creates a folder with its ancestors, if it can. When one of them is the low-integrity base folder, that gets its
// rights and its label, which nothing would add later. Below the base folder each level is pinned as it is made, and
// a link is neither entered nor handed on: ExceptionUserFailure, naming the site.
void CreateUserFolder(const CVString& folder, const RaiseSite& site);
