#pragma once

#include "support/Files.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <optional>
#include <vector>

// How a child process differs from the test program. Whatever is left empty is the same.
// With a locale, a zone or an environment, the child runs behind a relay process and can only be waited for.
struct ChildOptions
{
    CVString programName;              // L"spoolsv.exe": the child is a copy of the program under that name
    std::vector<CVString> filesBeside; // copied into the copy's folder, where they win over the system's modules
    CVString locale;                   // L"de_DE"
    CVString timeZone;                 // L"Europe/Berlin"
    CVString windowsVersion;           // L"win10"
    std::vector<CVString> environment; // L"NAME=value"
    std::vector<CVString> arguments;   // for a routine
};

// Code for another process, whose failed expectations become its exit code:
//
//     CHILD_ROUTINE(HoldMutex) { VMutex mutex(arguments[0]); ... }
class ChildRoutine
{
public:
    using Body = void (*)(const std::vector<CVString>& arguments);

    ChildRoutine(const char* name, Body body);

    const char* Name() const { return m_pszName; }
    // When the command line names a routine, runs it and returns the exit code.
    static std::optional<int> RunIfAsked();

private:
    const char* m_pszName;
};

#define CHILD_ROUTINE(Name)                                                                                            \
    static void Name##Body(const std::vector<CVString>& arguments);                                                    \
    static const ChildRoutine Name(#Name, Name##Body);                                                                 \
    static void Name##Body([[maybe_unused]] const std::vector<CVString>& arguments)

// A running child, which is killed if it outlives this object.
class ChildProcess
{
public:
    explicit ChildProcess(const ChildRoutine& routine, const ChildOptions& options = {});
    // The test program with those arguments.
    ChildProcess(std::vector<CVString> arguments, const ChildOptions& options);
    ~ChildProcess();

    HANDLE Handle() const { return m_hProcess.Get(); }
    // The exit code, once the child has ended.
    DWORD Wait();
    void Kill();

private:
    std::optional<TempFolder> m_oFolder;
    CVString m_csVersionKey;
    win32::UniqueHandle m_hProcess;
};

// Runs a program, such as a fixture, to its end and returns its exit code; EXIT_FAILURE when it does not start.
DWORD RunProgram(CVString commandLine);

// Runs a routine to its end; the test fails when the routine does.
void RunInChild(const ChildRoutine& routine, const ChildOptions& options = {});

// Runs the current test again in a child and returns true; in that child it returns false.
//
//     if (RerunInChild({.programName = L"spoolsv.exe"}))
//         return;
[[nodiscard]] bool RerunInChild(const ChildOptions& options = {});

// An event that a parent and its child both open by name.
class NamedEvent
{
public:
    explicit NamedEvent(const CVString& name) : m_hEvent(::CreateEventW(nullptr, FALSE, FALSE, name)) {}

    void Set() const { ::SetEvent(m_hEvent.Get()); }
    // False when nobody has set it after a minute.
    [[nodiscard]] bool Wait() const;

private:
    win32::UniqueHandle m_hEvent;
};
