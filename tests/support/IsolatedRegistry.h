#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// Gives this process, and the child processes it starts meanwhile, an empty HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
// for the length of a scope. Wine's spooler runs inside the process and sees them too.
class IsolatedRegistry
{
public:
    IsolatedRegistry();
    IsolatedRegistry(const IsolatedRegistry&) = delete;
    IsolatedRegistry& operator=(const IsolatedRegistry&) = delete;
    ~IsolatedRegistry();

    static bool IsActive();
    // In a child process, takes up the parent's isolated registry if it has one.
    static void JoinParent();

private:
    CVString m_csKey;
    CVString m_csOuterKey;
};
