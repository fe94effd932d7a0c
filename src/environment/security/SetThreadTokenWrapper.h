#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Puts a token, which stays the caller's, on a thread that has none, at most until the scope ends. An object belongs
// to the thread that made it.
class Q4UTIL_API SetThreadTokenWrapper
{
public:
    SetThreadTokenWrapper() = default;
    // Tries ApplyImpersonationToken.
    explicit SetThreadTokenWrapper(HANDLE token);
    SetThreadTokenWrapper(const SetThreadTokenWrapper&) = delete;
    SetThreadTokenWrapper& operator=(const SetThreadTokenWrapper&) = delete;
    // Takes off a token that this object applied, keeping the last error.
    virtual ~SetThreadTokenWrapper();

    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // False, with the thread unchanged, for an invalid token and on a thread that impersonates already.
    bool ApplyImpersonationToken(HANDLE token);
    // Ends the thread's impersonation, whoever began it.
    bool RemoveImpersonationToken();

    static bool IsThisThreadImpersonating();

private:
    bool m_bApplied = false;
};
