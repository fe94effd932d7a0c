#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// The activation context made from a manifest resource of a module; INVALID_HANDLE_VALUE on failure.
// The name may be an integer id. The caller releases the context.
Q4UTIL_API HANDLE CreateActivationContextFromResource(HINSTANCE module, const wchar_t* resourceName);

// Fills *cache, which starts as INVALID_HANDLE_VALUE, with the context of the module's manifest 2 unless it holds one
// already. Returns whether it holds one now.
Q4UTIL_API bool CreateMyActivationContext(HINSTANCE module, HANDLE* cache);

// CreateMyActivationContext, returning *cache.
Q4UTIL_API HANDLE GetMyActivationContext(HINSTANCE module, HANDLE* cache);
