#pragma once

#include "utilities/utilitiesdll/Export.h"

// The answers on colour printing.
enum VCA_RESULT : int
{
    VCA_DENIED = 0,
    VCA_AUTHORIZED = 1,
    // The spooler, or the isolation host acting as the spooler, does not decide.
    VCA_NOT_DECIDED = 2,
};

// Whether the calling thread's user may print in colour: whether the directory makes them a member of one of the
// groups of the list (separated by "," or ";"), directly or through nested groups. An answer of this logon session
// is taken from the cache; otherwise the directory is asked when the network is up. When it cannot answer, an
// earlier session's grant holds and anything else is a denial. An empty list denies. Nothing throws.
Q4UTIL_API VCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const wchar_t* groupList);
