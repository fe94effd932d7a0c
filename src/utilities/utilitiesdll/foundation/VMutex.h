#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// A named kernel mutex that every process of the driver family can share, whichever user runs it.
class Q4UTIL_API VMutex
{
public:
    // Creates or opens the mutex without taking it. A leading "Global\" or "Local\" is kept; every other backslash
    // becomes '_'. A failure shows only when the mutex is waited for.
    explicit VMutex(const CVString& name);
    // A copy has its own handle to the same mutex.
    VMutex(const VMutex& other);
    // Lets go of the former mutex as the destructor does.
    VMutex& operator=(const VMutex& other);
    // Releases the mutex once when the calling thread owns it.
    virtual ~VMutex();

    // The result of WaitForSingleObject; ERROR_INVALID_HANDLE when the mutex could not be created.
    unsigned long Wait(unsigned long milliseconds);
    // Waits at most retries + 1 intervals, or without limit for INFINITE. An abandoned mutex gives false although the
    // calling thread then owns it.
    bool WaitWithRetry(unsigned long intervalMilliseconds, unsigned long retries);

    // Stops in an attached debugger when the mutex cannot be had within about ten seconds.
    static void breakIfContention(const CVString& name);

private:
    HANDLE m_hMutex = nullptr;
    CVString m_csName;
};
