// MiscRoutines: finding, ending and starting processes, and privileges.

#include "environment/system/MiscRoutines.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <array>
#include <tlhelp32.h>

namespace
{

// The results of VrlKillProcess.
constexpr int knNotEnded = 0;
constexpr int knClosed = 1;
constexpr int knTerminated = 2;

constexpr int knMostAttempts = 49;
constexpr UINT kuExitCode = 0;

int Terminate(HANDLE process)
{
    return ::TerminateProcess(process, kuExitCode) ? knTerminated : knNotEnded;
}

int EndProcess(HANDLE process, DWORD processId, DWORD waitMilliseconds, bool terminateAtOnce)
{
    if (terminateAtOnce)
        return Terminate(process);
    ::EnumWindows(MiscRoutines::TerminateAppEnum, static_cast<LPARAM>(processId));
    switch (::WaitForSingleObject(process, waitMilliseconds))
    {
    case WAIT_OBJECT_0:
        return knClosed;
    case WAIT_TIMEOUT:
        return Terminate(process);
    default:
        return knNotEnded;
    }
}

// A text for a writable argument of CreateProcessW; false when it would not fit.
bool FillArgument(std::array<wchar_t, MAX_PATH>& buffer, const CVString& text)
{
    if (text.GetLength() >= static_cast<int>(buffer.size()))
        return false;
    std::copy_n(text.GetLpcwstr(), text.GetLength() + 1, buffer.data());
    return true;
}

} // namespace

bool MiscRoutines::VrlFindProcess(CVString exeName, DWORD* processId)
{
    const win32::UniqueModule kernel = win32::LoadSystemModule(L"Kernel32.DLL");
    const auto next = win32::FindFunction<decltype(::Process32NextW)>(kernel.Get(), "Process32NextW");
    const auto snap =
        win32::FindFunction<decltype(::CreateToolhelp32Snapshot)>(kernel.Get(), "CreateToolhelp32Snapshot");
    if (!next || !snap)
        return false;

    const win32::UniqueHandle snapshot(snap(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return false;
    PROCESSENTRY32W entry{.dwSize = sizeof(entry)};
    while (next(snapshot.Get(), &entry))
    {
        entry.szExeFile[std::size(entry.szExeFile) - 1] = L'\0';
        if (_wcsicmp(entry.szExeFile, exeName) != 0)
            continue;
        if (processId)
            *processId = entry.th32ProcessID;
        return true;
    }
    return false;
}

int MiscRoutines::VrlKillProcess(CVString exeName, DWORD waitMilliseconds, bool terminateAtOnce, bool repeatWhileFound)
{
    DWORD processId = 0;
    if (!VrlFindProcess(exeName, &processId))
        return knNotEnded;

    int result = knNotEnded;
    for (int attempt = 1;; ++attempt)
    {
        SetTokenPrivs(SE_DEBUG_NAME);
        if (const win32::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
            process)
            result = EndProcess(process.Get(), processId, waitMilliseconds, terminateAtOnce);
        if (!repeatWhileFound || attempt == knMostAttempts || !VrlFindProcess(exeName, &processId))
            return result;
    }
}

void MiscRoutines::SetTokenPrivs(CVString privilege)
{
    win32::UniqueHandle token;
    TOKEN_PRIVILEGES wanted{.PrivilegeCount = 1, .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put()) &&
        ::LookupPrivilegeValueW(nullptr, privilege, &wanted.Privileges[0].Luid))
        ::AdjustTokenPrivileges(token.Get(), FALSE, &wanted, 0, nullptr, nullptr);
}

BOOL CALLBACK MiscRoutines::TerminateAppEnum(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

bool MiscRoutines::LaunchBinary(CVString application, CVString commandLine, WaitTypeEnum wait, HANDLE* process,
                                STARTUPINFOW* startup, int hide)
{
    if (process)
        *process = nullptr;
    STARTUPINFOW prepared{.cb = sizeof(prepared)};
    if (hide)
    {
        prepared.dwFlags = STARTF_USESHOWWINDOW;
        prepared.wShowWindow = SW_HIDE;
    }

    std::array<wchar_t, MAX_PATH> applicationBuffer{};
    std::array<wchar_t, MAX_PATH> commandBuffer{};
    const bool hasApplication = !application.IsBlank();
    const bool hasCommand = !commandLine.IsBlank();
    if ((hasApplication && !FillArgument(applicationBuffer, application)) ||
        (hasCommand && !FillArgument(commandBuffer, commandLine)))
        return false;

    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(hasApplication ? applicationBuffer.data() : nullptr,
                          hasCommand ? commandBuffer.data() : nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          startup ? startup : &prepared, &started))
        return false;

    win32::UniqueHandle newProcess(started.hProcess);
    const win32::UniqueHandle thread(started.hThread);
    if (wait == WTE_InputIdle)
        ::WaitForInputIdle(newProcess.Get(), INFINITE);
    else if (wait == WTE_ProcessEnd)
        ::WaitForSingleObject(thread.Get(), INFINITE);
    if (process)
        *process = newProcess.Release();
    return true;
}
