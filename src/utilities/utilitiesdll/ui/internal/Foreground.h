#pragma once

#include <windows.h>

// Brings a window to the foreground, and keeps it above all ordinary windows.
inline void MakeForegroundAndTopmost(HWND window)
{
    ::SetForegroundWindow(window);
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::BringWindowToTop(window);
}
