#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// The text without the white space at its ends.
inline CVString Trimmed(CVString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}
