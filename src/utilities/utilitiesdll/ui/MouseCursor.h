#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Shows another mouse cursor for the length of a scope. A thread that has no cursor is left without one.
class Q4UTIL_API MouseCursor
{
public:
    // The name may be an integer id; a null module gives the system's cursors.
    MouseCursor(const wchar_t* name, HINSTANCE module);
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;
    ~MouseCursor();

private:
    HCURSOR m_hPrevious;
};
