#pragma once

// The data protection API on byte buffers. A failure gives nothing.

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <optional>
#include <wincrypt.h>

std::optional<ByteBuffer> ProtectForUser(const ByteBuffer& bytes, const wchar_t* description, DATA_BLOB* entropy);
// Opens a blob of the user or of the machine, and never prompts.
std::optional<ByteBuffer> Unprotect(const ByteBuffer& blob, DATA_BLOB* entropy);
