#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Initialises COM on a thread that is in no apartment yet, and undoes only what it did. An object belongs to the
// thread that made it.
class Q4UTIL_API SafeCoInitialize
{
public:
    SafeCoInitialize() = default;
    // Throws ExceptionOutOfMemory or VpifParseException when TryInitializeCom fails.
    SafeCoInitialize(DWORD coInit, bool unused);
    SafeCoInitialize(const SafeCoInitialize&) = delete;
    SafeCoInitialize& operator=(const SafeCoInitialize&) = delete;
    virtual ~SafeCoInitialize();

    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // Succeeds also when the thread is in an apartment already, of whichever kind.
    HRESULT TryInitializeCom(DWORD coInit, bool unused);
    void UninitializeCom();

private:
    bool m_bInitialized = false;
};
