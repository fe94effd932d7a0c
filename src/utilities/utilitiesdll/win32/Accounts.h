#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <optional>
#include <windows.h>

namespace win32
{

// Each is empty on failure, with the last error.

// The SID of the user that a token stands for.
ByteBuffer UserSidOf(HANDLE token);
// The name of an account, without its domain.
std::optional<CVString> AccountNameOf(PSID sid);
ByteBuffer AccountSidOf(const wchar_t* name);

} // namespace win32
