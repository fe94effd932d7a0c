#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

struct CabinetEntry
{
    CVString name; // L"sub\\b.txt"
    ByteBuffer content;
};

// Has gcab write a compressed cabinet of those files, in that order, making the folders on the way. Failures throw.
// Every entry is dated 3 February 2001, 04:05:06, so a second version of a file counts as up to date only when the
// first has been given that minute and second.
void MakeCabinet(const CVString& path, const std::vector<CabinetEntry>& entries);
