#pragma once

#include <windows.h>

// Runs the fixture host.exe of the updater in that mode (see its source) with a configuration key of its own, which
// is removed afterwards, and returns its exit code. The host sees the caller's isolated registry, or one of its own.
DWORD RunUpdaterHost(const wchar_t* mode, int rounds = 0);
