#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// Traces of driver events for a registry activity monitor: numbered counters and timestamped records, kept per
// printer in the user's low-rights storage ("VorlaPrintDiag\Diagnostics.data"). After each update a registry value
// whose name spells out the event is queried, so that the query shows in the monitor's log. None of these throws.

enum _ProcmonDiagnosticCounterEnum
{
    PDCE_IDMStart = 0,
    PDCE_IDMEnd = 1,
    PDCE_DCChg = 2,
    PDCE_BIDIRcvd = 3,
    PDCE_DCPChg = 4,
    PDCE_PRCONFIGChg = 5,
    PDCE_DMMrg = 6,
    PDCE_DMC1H = 7,
    PDCE_DMC1M = 8,
    PDCE_DMC2H = 9,
    PDCE_DMC2M = 10,
    PDCE_PTPCCH = 11,
    PDCE_PTPCCM = 12,
    PDCE_STARTDOC = 13,
    PDCE_ENDDOC = 14,
    PDCE_STARTXPS = 15,
    PDCE_DOCPROPUI = 16,
    PDCE_PRPROPUI = 17,
    PDCE_DEVICECAPS = 18,
    PDCE_DEVCAPSDM = 19,
    PDCE_PAGEDUMP = 20,
};

// What a counter answers when it was not stored.
inline constexpr DWORD kdwProcmonCounterNotStored = 0xFFFFFFFF;

// The event's text, or null for a value that is no event.
Q4UTIL_API const wchar_t* GetProcmonDiagnosticCounterName(_ProcmonDiagnosticCounterEnum event);

// The printer's counter of that name grows by one, wrapping from 999 to 0; the new value, or
// kdwProcmonCounterNotStored. Line breaks in the name become blanks. INVALID_HANDLE_VALUE stands for no printer.
Q4UTIL_API DWORD IncrementNamedProcmonDiagnosticCounter(HANDLE printer, const wchar_t* counterName);
Q4UTIL_API DWORD IncrementProcmonDiagnosticCounter(HANDLE printer, _ProcmonDiagnosticCounterEnum event);
// The counters "DEVICECAPS<n>" and "DEVCAPSDM<n>".
Q4UTIL_API DWORD IncrementDeviceCapabilitiesProcmonDiagnosticCounter(HANDLE printer, unsigned short n);
Q4UTIL_API DWORD IncrementDeviceCapabilitiesDatamodelProcmonDiagnosticCounter(HANDLE printer, unsigned short n);

// The machine's switch "DiagnosticMessages" below the driver's versioned "ProcessMonitor" key; false when unreadable.
Q4UTIL_API bool ProcmonDiagnosticMessagesEnabled();
// Stores "<text>|Context: <Spooler or User>|Time: MM/DD/YYYY:hh:mm:ss:mmmm" as the event's next record, in the
// event's section; reset first empties that section. Line breaks in the text become blanks. False when not stored.
Q4UTIL_API bool ProcmonDiagnosticMessage(HANDLE printer, _ProcmonDiagnosticCounterEnum event, CVString& text,
                                         bool reset);
Q4UTIL_API bool WriteProcmonDiagnosticRecord(HANDLE printer, _ProcmonDiagnosticCounterEnum event, CVString& text,
                                             bool reset);

// The library's diagnostic timer: performance-counter ticks where the machine has a performance counter, else
// milliseconds. The source is chosen once per process, at load.
Q4UTIL_API unsigned long long ReadDiagnosticTimerTicks();
// 100-ns units since 1601; 0 for an all-zero time or one that does not convert.
Q4UTIL_API unsigned long long SystemTimeTo64BitFileTime(const SYSTEMTIME& time);
