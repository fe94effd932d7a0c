#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Makes the calling thread impersonate the user of the first active session, or else of session 0, for the length of
// a scope. The thread then has the identity it had before. Does nothing when the process may not ask for that user's
// token. An object belongs to the thread that made it.
class Q4UTIL_API ImpersonateMainSessionUserWrapper
{
public:
    explicit ImpersonateMainSessionUserWrapper(bool onlyInSpooler = true);
    ImpersonateMainSessionUserWrapper(const ImpersonateMainSessionUserWrapper&) = delete;
    ImpersonateMainSessionUserWrapper& operator=(const ImpersonateMainSessionUserWrapper&) = delete;
    virtual ~ImpersonateMainSessionUserWrapper();

private:
    HANDLE m_hUserToken = nullptr;
    HANDLE m_hEarlierToken = nullptr;
};
