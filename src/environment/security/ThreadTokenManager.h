#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Keeps the token with which the calling thread impersonates, to put it back on request. An object belongs to the
// thread that made it.
class Q4UTIL_API ThreadTokenManager
{
public:
    ThreadTokenManager();
    ThreadTokenManager(const ThreadTokenManager&) = delete;
    ThreadTokenManager& operator=(const ThreadTokenManager&) = delete;
    // Leaves the thread as it is.
    virtual ~ThreadTokenManager();

    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // Puts the kept token on the thread. False, with the thread unchanged, when it had none to keep.
    bool SetThreadToken();

    // Whether the calling thread has a token of its own that it may read.
    static bool IsThisThreadImpersonating();

private:
    HANDLE m_hToken = INVALID_HANDLE_VALUE;
};
