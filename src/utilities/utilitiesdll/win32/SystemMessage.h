#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

namespace win32
{

// The system's text for an error code, with its line break and unfilled inserts; empty when it has none.
CVString SystemMessage(DWORD code);

// One line that describes an HRESULT, also when the system has no text for it.
CVString ComErrorMessage(HRESULT result);

} // namespace win32
