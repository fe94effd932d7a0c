// VProcess: starting, awaiting and finding processes.

#include "environment/system/VProcess.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <psapi.h>

namespace
{

constexpr DWORD kdwUnknownExitCode = 0xFFFFFFFF;

void DispatchWaitingMessages()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool WaitInSlices(decltype(::WaitForSingleObject)* wait, HANDLE process, DWORD sliceMilliseconds)
{
    for (;;)
    {
        const DWORD result = wait(process, sliceMilliseconds);
        if (result == WAIT_OBJECT_0 || result == WAIT_FAILED)
            return result == WAIT_OBJECT_0;
        if (result == WAIT_TIMEOUT)
            DispatchWaitingMessages();
    }
}

} // namespace

bool VProcess::WaitForProcess(HANDLE process, DWORD sliceMilliseconds)
{
    return WaitInSlices(::WaitForSingleObject, process, sliceMilliseconds);
}

bool VProcess::WaitForInputIdleProcess(HANDLE process, DWORD sliceMilliseconds)
{
    return WaitInSlices(::WaitForInputIdle, process, sliceMilliseconds);
}

HANDLE VProcess::SpawnProcess(const CVString& commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* process,
                              DWORD creationFlags, const CVString* directory)
{
    CVString writable = commandLine;
    if (!::CreateProcessW(nullptr, writable.GetBuffer(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                          directory ? directory->GetLpcwstr() : nullptr, startup, process))
        Raise<ExceptionProcessSpawnFailure>(L"VProcess::SpawnProcess");
    return process->hProcess;
}

HANDLE VProcess::SpawnProcess(const CVString& commandLine, STARTUPINFOW* startup, DWORD creationFlags,
                              const CVString* directory)
{
    PROCESS_INFORMATION process{};
    SpawnProcess(commandLine, startup, &process, creationFlags, directory);
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

HANDLE VProcess::SpawnProcess(const CVString& commandLine, DWORD creationFlags, const CVString* directory)
{
    STARTUPINFOW startup{.cb = sizeof(startup)};
    return SpawnProcess(commandLine, &startup, creationFlags, directory);
}

HANDLE VProcess::SpawnProcessSynchronized(const CVString& commandLine, STARTUPINFOW* startup,
                                          PROCESS_INFORMATION* process, DWORD creationFlags)
{
    const HANDLE handle = SpawnProcess(commandLine, startup, process, creationFlags, nullptr);
    WaitForInputIdleProcess(handle);
    return handle;
}

DWORD VProcess::SpawnProcessAndWait(const CVString& commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* process,
                                    DWORD creationFlags)
{
    const win32::UniqueHandle handle(SpawnProcessSynchronized(commandLine, startup, process, creationFlags));
    const win32::UniqueHandle thread(process->hThread);
    DWORD exitCode = 0;
    return WaitForProcess(handle.Get()) && ::GetExitCodeProcess(handle.Get(), &exitCode) ? exitCode
                                                                                         : kdwUnknownExitCode;
}

DWORD VProcess::SpawnProcessAndWait(const CVString& commandLine, STARTUPINFOW* startup, DWORD creationFlags)
{
    PROCESS_INFORMATION process{};
    return SpawnProcessAndWait(commandLine, startup, &process, creationFlags);
}

DWORD VProcess::SpawnProcessAndWait(const CVString& commandLine, DWORD creationFlags)
{
    STARTUPINFOW startup{.cb = sizeof(startup)};
    return SpawnProcessAndWait(commandLine, &startup, creationFlags);
}

CVString VProcess::GetProcessExecutableName(DWORD processId)
{
    const win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    wchar_t path[MAX_PATH + 1]{};
    return process && ::GetModuleFileNameExW(process.Get(), nullptr, path, MAX_PATH) ? path : L"";
}

bool VProcess::GetParentPID(PROCESSENTRY32W& entry, DWORD processId)
{
    const win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return false;

    const DWORD wanted = processId != 0 ? processId : ::GetCurrentProcessId();
    entry = {.dwSize = sizeof(entry)};
    for (BOOL read = ::Process32FirstW(snapshot.Get(), &entry); read; read = ::Process32NextW(snapshot.Get(), &entry))
    {
        if (entry.th32ProcessID == wanted && entry.th32ParentProcessID != 0)
            return true;
        entry.dwSize = sizeof(entry);
    }
    return false;
}
