#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Finds the application behind a window. That is the window's process, or this one for a null window; for the print
// host of 32-bit programs it is the program that started the host.
class Q4UTIL_API VWindow
{
public:
    virtual ~VWindow();

    // The application's frontmost visible top-level window other than the given one; null when it has none.
    HWND GetAppVisibleTopmostHWND(HWND window);
    // The last visible window in the chain of that window's owners, or else that window itself.
    HWND GetAppVisibleParentHWND(HWND window);
    // Whether the window's own process runs explorer.exe.
    static bool IsCurrentAppisExplorer(HWND window);

private:
    HWND GetAppHWND(HWND window);
    static BOOL CALLBACK EnumWindProc(HWND candidate, LPARAM search);

    HWND m_hGiven = nullptr;
    HWND m_hFound = nullptr;
    DWORD m_dwTargetProcess = 0;
    bool m_bWalkUpOwners = false;
};
