#pragma once

#include "utilities/utilitiesdll/Export.h"

// Makes sure that COM is initialised, in a single-threaded apartment, on the calling thread while the object lives,
// and undoes only its own initialisation. A thread in the multi-threaded apartment is accepted as it is.
class Q4UTIL_API MicrosoftComLibrary
{
public:
    // Throws ExceptionOutOfMemory, or VpifParseException COM_INITIALIZATION_FAILURE for any other failure.
    MicrosoftComLibrary();
    MicrosoftComLibrary(const MicrosoftComLibrary&) = delete;
    MicrosoftComLibrary& operator=(const MicrosoftComLibrary&) = delete;
    ~MicrosoftComLibrary();

private:
    bool m_bOwnsInitialization = false;
};
