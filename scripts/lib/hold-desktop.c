// hold-desktop.exe: brings up the Wine prefix's desktop, and returns once a copy of itself stays on it.
//
// A program that needs the desktop while none is up starts it, and the desktop inherits that program's output. Started
// by a test, it would keep the test's output open for as long as any later test used it, and it closes about a second
// after its last user has gone, to be started again by the next. The scripts therefore start it before anything else,
// through this program, whose copy keeps it up until the server's shutdown ends the copy.
//
// Exits with 0 once the copy is on the desktop, with 1 when it could not be put there.

#include <windows.h>

#define READY_EVENT L"Local\\q4util-hold-desktop-%lu"

enum
{
    kMaxName = 64,
    kMaxCommandLine = MAX_PATH + 32,
    kPatienceMilliseconds = 60000,
};

static void NameReadyEvent(wchar_t* name, DWORD processId)
{
    wsprintfW(name, READY_EVENT, processId);
}

// The copy: joins the desktop, says so through the event named after its parent, and stays.
static int Stay(const wchar_t* parentId)
{
    wchar_t name[kMaxName];
    NameReadyEvent(name, (DWORD)wcstoul(parentId, NULL, 10));
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (!GetDesktopWindow() || !ready || !SetEvent(ready))
        return 1;
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2)
        return Stay(argv[1]);

    wchar_t name[kMaxName];
    NameReadyEvent(name, GetCurrentProcessId());
    const HANDLE ready = CreateEventW(NULL, TRUE, FALSE, name);
    wchar_t self[MAX_PATH];
    wchar_t commandLine[kMaxCommandLine];
    if (!ready || !GetModuleFileNameW(NULL, self, MAX_PATH))
        return 1;
    wsprintfW(commandLine, L"\"%s\" %lu", self, GetCurrentProcessId());

    STARTUPINFOW startup = {.cb = sizeof(startup)};
    PROCESS_INFORMATION copy;
    if (!CreateProcessW(self, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &copy))
        return 1;
    // The copy's end, before it is ready, is a failure too.
    const HANDLE either[] = {ready, copy.hProcess};
    return WaitForMultipleObjects(2, either, FALSE, kPatienceMilliseconds) == WAIT_OBJECT_0 ? 0 : 1;
}
