#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Brings a window to the foreground from the background. The system allows that to whoever has just received a hot
// key, so the window registers one and has it pressed.
class Q4UTIL_API HotKeyHandler
{
public:
    // Returns the id that WM_HOTKEY will bring. No key is pressed when the combination belongs to somebody else.
    static ATOM RegisterSetForegroundWindowHotKey(HWND window);
    // The window's answer to that WM_HOTKEY: gives the key up, and makes the window foreground and topmost.
    static void HandleSetForegroundHotKey(HWND window, ATOM id);
    static ATOM GetForegroundWindowHotKey();

private:
    // A global atom, held for as long as the library is loaded.
    static const ATOM m_foregroundWindowHotKey;
};
