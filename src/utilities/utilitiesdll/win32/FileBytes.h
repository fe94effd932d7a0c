#pragma once

#include <cstddef>
#include <windows.h>

namespace win32
{

// Writes all count bytes to the file at its position: false when the system writes fewer or fails, with its last
// error. Counts reach up to 4 GB less one, as one WriteFile call takes them.
bool WriteExactly(HANDLE file, const void* bytes, size_t count);

} // namespace win32
