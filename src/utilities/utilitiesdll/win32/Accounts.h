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

// The SID of the account that the calling thread stands for: its own token's user while it impersonates, else the
// process's.
ByteBuffer CallerSid();
// The SID of the owner of the file or folder that the handle holds, opened with READ_CONTROL.
ByteBuffer OwnerOf(HANDLE object);

// Whether the object that the handle holds, opened with READ_CONTROL, is owned by the account that the calling thread
// stands for, by SYSTEM or by the Administrators: no other user can have put it where only those may write. False
// also when the owner cannot be read.
bool IsOwnedByCallerOrSystem(HANDLE object);

} // namespace win32
