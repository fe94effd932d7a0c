#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Lets a spooler thread work as the spooler's own account instead of its client's, at most until the scope ends.
// Scopes may nest. An object belongs to the thread that made it.
class Q4UTIL_API RevertToPrinterSelfWrapper
{
public:
    // Changes nothing yet.
    RevertToPrinterSelfWrapper() = default;
    RevertToPrinterSelfWrapper(const RevertToPrinterSelfWrapper&) = delete;
    RevertToPrinterSelfWrapper& operator=(const RevertToPrinterSelfWrapper&) = delete;
    // Gives the client's token back, keeping the last error.
    virtual ~RevertToPrinterSelfWrapper();

    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // Takes the client's token off the thread, in any process. False when there is none, or one is held already.
    bool RemoveImpersonationToken();
    // The same, but false and no change outside the spooler and an isolation host that acts as the spooler.
    bool RemoveImpersonationTokenOnlyIfInSpooler();
    // False when no token is held, or the spooler refuses it; the destructor then tries once more.
    bool RestoreImpersonationToken();

private:
    HANDLE m_hClientToken = nullptr;
};
