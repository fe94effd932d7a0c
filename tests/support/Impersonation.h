#pragma once

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"

// A test that runs as the spooler does while it serves a client:
//
//     if (RerunAsSpooler())
//         return;
//     const ImpersonatedClient client;

// A child named spoolsv.exe, in which RevertToPrinterSelf and ImpersonatePrinterClient really switch the token.
ChildOptions SpoolerProcess();
// RerunInChild for such a child.
[[nodiscard]] bool RerunAsSpooler();

// A new impersonation token of this process's user, who in it is no administrator.
win32::UniqueHandle MakeClientToken();
// What tells one token from another; 0 for a thread that does not impersonate.
unsigned long long TokenId(HANDLE token);
unsigned long long ThreadTokenId();

// Makes the calling thread impersonate a client for the length of a scope, and fails the test unless the thread has
// that token at the end. The client's hive is whatever HKEY_CURRENT_USER is, so an IsolatedRegistry covers it.
class ImpersonatedClient
{
public:
    ImpersonatedClient();
    ~ImpersonatedClient();

    // Whether the calling thread has the client's token now.
    bool IsOnThread() const;

private:
    win32::UniqueHandle m_hToken;
    ImportSwap m_oHive;
};
