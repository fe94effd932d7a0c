#include "utilities/utilitiesdll/win32/FileBytes.h"

namespace win32
{

bool WriteExactly(HANDLE file, const void* bytes, size_t count)
{
    DWORD written = 0;
    return count == 0 || (count <= MAXDWORD && ::WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
                          written == count);
}

} // namespace win32
