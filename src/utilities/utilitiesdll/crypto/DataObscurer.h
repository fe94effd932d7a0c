#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// Scrambles text so that it can still stand between quotes: no 0 and no double quote is made or changed.
// Each operation is its own inverse, and only the low four bits of a key count.
class Q4UTIL_API DataObscurer
{
public:
    DataObscurer() = default;
    virtual ~DataObscurer();

    static char ObscureUnobscureChar(char character, int key);
    static unsigned short ObscureUnobscureWchar(unsigned short unit, int key);
    static CVString ObscureUnobscureCVString(CVString text);
};
