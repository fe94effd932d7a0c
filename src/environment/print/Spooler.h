#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// Questions about the spooler as a whole. Nothing here is kept between calls.
class Q4UTIL_API Spooler
{
public:
    Spooler();
    virtual ~Spooler();

    // Not available: throws ExceptionSpoolerFailure.
    unsigned long long GetCapabilities();
    // Whether the port names a file that can be written. False for the printer's own ports, without touching the file
    // system; otherwise the file is opened and, when missing, created. Throws nothing.
    bool IsPrintToFile(HANDLE printer, const CVString& portName);
};
