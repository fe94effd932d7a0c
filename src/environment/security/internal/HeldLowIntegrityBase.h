#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

#include <memory>
#include <optional>

// The folders from the common application-data folder down to the low-integrity base folder, held once for the whole
// process while anyone keeps them, so that each walk below the base folder goes on from them instead of holding them
// anew. Meanwhile no one can rename or remove them; what lies inside them stays free. Any thread.
namespace HeldLowIntegrityBase
{

// Keeps the folders held, once a walk has offered them, until the last of what this gives is let go. A storage
// object keeps one for its life.
std::shared_ptr<const void> Keep();

// A copy of the held folders, sharing their handles, when they are held from that common application-data folder and
// each is still in place (PinnedFolders::IsUnchanged); else none, and folders that are no longer in place are let go.
std::optional<win32::PinnedFolders> Find(const CVString& common);

// Holds the complete walk from that common application-data folder down to the base folder, when anyone keeps the
// folders held.
void Offer(const CVString& common, const win32::PinnedFolders& base);

// Lets go of the held folders at once, for a caller about to remove the base folder; the next walk holds them anew
// if they are still there.
void LetGo();

} // namespace HeldLowIntegrityBase
