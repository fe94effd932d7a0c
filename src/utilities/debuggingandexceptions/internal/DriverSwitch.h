#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// The bool value below <root>\<the driver's versioned area>\<sub-key>; false when the key or the value cannot be read.
// Throws nothing.
bool ReadDriverSwitch(HKEY root, const wchar_t* subKey, const CVString& valueName) noexcept;
