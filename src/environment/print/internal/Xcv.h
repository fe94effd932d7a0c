#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <windows.h>
#include <winspool.h>

using UniquePrinter = win32::Unique<HANDLE, ::ClosePrinter>;
using XcvDataCall = decltype(&::XcvDataW);

// The configuration interface of a port monitor, ",XcvMonitor <name>", or of the monitor that owns a port,
// ",XcvPort <name>"; a server, when given, goes in front as "<server>\".
CVString XcvMonitorName(const CVString& monitor);
CVString XcvPortName(const CVString& port, const CVString& server = {});

// Opens that interface with the right to administer; empty when it cannot be opened.
UniquePrinter OpenXcvToAdminister(const CVString& name);

// Gives the monitor one command. True only when the call succeeds and the monitor reports success as well.
bool CallXcv(HANDLE xcv, const wchar_t* command, const void* input, DWORD inputSize, void* output, DWORD outputSize,
             XcvDataCall call = ::XcvDataW);
