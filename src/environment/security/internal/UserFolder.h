#pragma once

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// Whether a folder of the path below the low-integrity base folder, the path itself included, is a link (any reparse
// point). Every user may make entries there, so such a link may lead another user's files, or the spooler's, wherever
// its maker chose. False for a path outside the base folder.
bool IsLinkBelowLowIntegrityBase(const CVString& path);

// Makes the folder with its ancestors unless it exists. False, having made nothing, when a link lies below the base
// folder; false also when one appeared while the folder was made, and when the folder cannot be made.
bool EnsureFolderUnlessLink(const CVString& folder);

// Creates a folder with its ancestors, if it can. When one of them is the low-integrity base folder, that gets its
// rights and its label, which nothing would add later. Below the base folder a link is neither entered nor handed on:
// ExceptionUserFailure, naming the site.
void CreateUserFolder(const CVString& folder, const RaiseSite& site);
