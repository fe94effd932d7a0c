#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>

// Gives this process, and the child processes it starts meanwhile, a spooler of their own: no printers, no drivers
// and an empty driver directory. Every TestDriver and TestPrinter holds one, and all that are alive share the same.
//
// Wine's spooler is code inside the calling process, and this is all that it needs:
//  - It keeps everything in the registry, so it follows an IsolatedRegistry. One is made unless one is active; a test
//    that wants its own makes it first. The local port monitor, its ports and "winprint" are entered as in a new
//    prefix.
//  - Its driver directory lies below what GetSystemDirectoryW tells its back end, so that import is swapped. The
//    library and the test then get the same temporary folder from GetPrinterDriverDirectoryW.
//
// The common application-data folder is another matter: see IsolatedCommonData.
class IsolatedSpooler
{
public:
    IsolatedSpooler();

    // Where version 3 drivers lie: the driver directory and "\3". It exists.
    CVString DriverFolder() const;
    // What the spooler takes for the system folder, where it looks for the modules of port monitors. It exists.
    CVString SystemFolder() const;

    // In a child process, takes up the parent's spooler if it has one.
    static void JoinParent();

private:
    struct State;
    std::shared_ptr<State> m_pState;
};
