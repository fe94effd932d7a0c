#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

class DebugMessageConfiguration;
class DebugMessageHelperInterface;

// Keeps a debug-message configuration current with a thread of its own, which waits on two named auto-reset events
// that every process using the same names shares, and on the owner's stop handle:
//   change event     the configuration is read again; LogFileNameChanged when the log file's name changed;
//   clear-log event  ClearLogFile;
//   stop handle      the thread sets the exit event and ends.
// The thread catches whatever the re-read and the callbacks throw, keeps the settings and waits again. An event that
// could not be made (its name taken by another kind of object, access denied) is not waited for. When no wait is
// possible at all, or the thread cannot start, the exit event is set.
//
// The thread holds a reference to this library, so that the library stays loaded while the thread runs.
class Q4UTIL_API DebugConfigUpdater
{
public:
    // The configuration, the callback object and the stop handle stay the caller's.
    DebugConfigUpdater(DebugMessageConfiguration& configuration, DebugMessageHelperInterface& callbacks, HANDLE stop,
                       const wchar_t* changeEventName, const wchar_t* clearLogEventName);
    DebugConfigUpdater(const DebugConfigUpdater&) = delete;
    DebugConfigUpdater& operator=(const DebugConfigUpdater&) = delete;
    // Once it returns, the thread touches neither this object, the configuration, the callback object nor the stop
    // handle. It waits only for a re-read or a callback that is running, never for the thread, so it may run under
    // the loader lock or after the thread was killed at process exit.
    ~DebugConfigUpdater();

    const HANDLE& GetDebugConfigChangeHandle() const { return m_hChangeEvent; }
    const HANDLE& GetDebugConfigClearLogHandle() const { return m_hClearLogEvent; }
    const HANDLE& GetUpdateThreadHandle() const { return m_hThread; }
    const HANDLE& GetUpdateThreadExitEvent() const { return m_hExitEvent; }

    // The thread's procedure; its argument is the state it shares with the object. Answers 0.
    static unsigned __stdcall UpdaterThread(void* shared);

    // What the object shares with its thread; only the source knows it.
    struct Shared;

private:
    HANDLE m_hExitEvent = nullptr;
    HANDLE m_hStop;
    HANDLE m_hChangeEvent = nullptr;
    HANDLE m_hThread = nullptr;
    HANDLE m_hClearLogEvent = nullptr;
    DebugMessageConfiguration& m_oConfiguration;
    DebugMessageHelperInterface& m_oCallbacks;
    Shared* m_poShared = nullptr;
};
