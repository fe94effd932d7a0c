#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// Checks for texts from records, printer data and servers before they become part of a path that the spooler reads or
// writes with its own rights.
namespace product
{

// A path below some folder: no component that leads to the parent folder ("..", also with further dots or blanks), no
// ':' and no leading separator. Empty texts pass.
bool IsRelativePathBelow(const CVString& text);
// The same, and no separator at all.
bool IsSinglePathComponent(const CVString& text);

} // namespace product
