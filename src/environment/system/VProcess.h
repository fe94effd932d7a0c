#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

// Starts, awaits and inspects processes. An object owns the tokens that it hands out until they are replaced or it
// ends, and is used by one thread at a time.
class Q4UTIL_API VProcess
{
public:
    static constexpr DWORD kdwDefaultSliceMilliseconds = 100;

    VProcess() = default;
    VProcess(const VProcess&) = delete;
    VProcess& operator=(const VProcess&) = delete;
    virtual ~VProcess();

    // ---- Waiting
    //
    // There is no time limit; false means that the wait itself failed. After each slice the calling thread's messages
    // are dispatched, so its window procedures run inside these calls. A WM_QUIT is left for the thread's own loop.

    static bool WaitForProcess(HANDLE process, DWORD sliceMilliseconds = kdwDefaultSliceMilliseconds);
    static bool WaitForInputIdleProcess(HANDLE process, DWORD sliceMilliseconds = kdwDefaultSliceMilliseconds);

    // ---- Starting
    //
    // No handle is inherited. All throw ExceptionProcessSpawnFailure when the process cannot be started.

    // Return the process handle. The caller closes it, and the thread handle too if it passed a record to receive
    // it. A null directory is the caller's current one.
    static HANDLE SpawnProcess(const CVString& commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* process,
                               DWORD creationFlags, const CVString* directory);
    static HANDLE SpawnProcess(const CVString& commandLine, STARTUPINFOW* startup, DWORD creationFlags,
                               const CVString* directory);
    static HANDLE SpawnProcess(const CVString& commandLine, DWORD creationFlags, const CVString* directory);
    // The same, once the new process is ready for input.
    static HANDLE SpawnProcessSynchronized(const CVString& commandLine, STARTUPINFOW* startup,
                                           PROCESS_INFORMATION* process, DWORD creationFlags);

    // Return the exit code, or 0xFFFFFFFF when it cannot be had. Both handles are closed.
    static DWORD SpawnProcessAndWait(const CVString& commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* process,
                                     DWORD creationFlags);
    static DWORD SpawnProcessAndWait(const CVString& commandLine, STARTUPINFOW* startup, DWORD creationFlags);
    static DWORD SpawnProcessAndWait(const CVString& commandLine, DWORD creationFlags);

    // ---- Inspecting

    // The full path; empty when the process cannot be opened or read.
    static CVString GetProcessExecutableName(DWORD processId);
    // Fills in the process's own record, which names its parent; false when it has none. 0 is the current process.
    static bool GetParentPID(PROCESSENTRY32W& entry, DWORD processId);
    // The account's name without its domain. Throws ExceptionProcessFailure.
    static CVString GetProcessOwner(HANDLE process);
    static CVString GetProcessOwner();

    // ---- Tokens

    // Opens and holds the current process's token. Throws ExceptionUserFailure.
    HANDLE CreateProcessToken(DWORD access);
    // Null when none is held.
    HANDLE GetProcessToken() const { return m_hProcessToken; }
    void CloseProcessToken();

    // Obtains and holds a token to impersonate the user of the first active session, or else of session 0.
    // INVALID_HANDLE_VALUE when the system refuses, as it does to all but its own services.
    HANDLE GetTokenForLoggedInUser();
    void FreeUserToken();

private:
    static bool EnableTokenPrivilege(HANDLE token, const CVString& privilege, TOKEN_PRIVILEGES& previous);

    HANDLE m_hProcessToken = nullptr;
    HANDLE m_hUserToken = INVALID_HANDLE_VALUE;
};
