#pragma once

#include "utilities/utilitiesdll/foundation/CriticalResource.h"

// Built at load, after its lock: the first reading fixes the timer's source before any caller asks.
struct DiagnosticTimer
{
    DiagnosticTimer();

    static StaticLibCriticalResource s_oResource;
};
