#pragma once

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

// Every user may make, rename and delete entries below the low-integrity base folder, so a link there may lead
// another user's files, or the spooler's, wherever its maker chose.

// Whether a folder of the path at or below the low-integrity base folder, or one above it below the common
// application-data folder, is a link (any reparse point). False for a path outside the base folder. Only for a look:
// what is then written, made or deleted is to be held first (PinBelowLowIntegrityBase), since the answer may be out of
// date as soon as it is given.
bool IsLinkOnLowIntegrityPath(const CVString& path);

// Holds the common application-data folder, which users cannot change, each folder below it down to the base
// folder, which are never made here, and every folder below that down to the folder, each made when missing if create
// is set, each checked for a link once it is held. Complete only for a folder at or below the base folder.
win32::PinnedFolders PinBelowLowIntegrityBase(const CVString& folder, bool create);

// Makes the base folder with its rights and label when the pinned walk finds it, or a folder above it, missing.
// False when it is not there afterwards, or a link is on the way, with the system's last error: one that
// win32::IsPassingHold names says that another holds a folder of the way for now.
bool EnsureLowIntegrityBase();

// Creates a folder with its ancestors, if it can. When one of them is the low-integrity base folder, that gets its
// rights and its label, which nothing would add later. Below the base folder each level is pinned as it is made, and
// a link is neither entered nor handed on: ExceptionUserFailure, naming the site.
void CreateUserFolder(const CVString& folder, const RaiseSite& site);
