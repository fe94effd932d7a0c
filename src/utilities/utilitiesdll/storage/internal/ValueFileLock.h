#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

// Has every process of the machine take turns on one value file while the object lives. The profile calls read,
// change and rewrite the whole file by its name and promise nothing across processes, so two writers at once lose
// each other's values.
//
// The lock is a mutex in the global namespace with the rights of the library's other shared mutexes, so that the
// spooler, services and low-integrity processes all reach it, and its name comes from the file's full path, case
// folded, so that they all agree on it. Any user may hold it, so it is waited for a bounded time only; past that the
// work goes on without it, as every user may change these files anyway. A thread that holds it may take it again.
// An empty path locks nothing. The mutexes of the files locked last stay open for the process, which stops no one.
class ValueFileLock
{
public:
    explicit ValueFileLock(const CVString& path);
    ValueFileLock(const ValueFileLock&) = delete;
    ValueFileLock& operator=(const ValueFileLock&) = delete;
    ~ValueFileLock();

private:
    win32::SharedHandle m_pMutex;
    bool m_bTaken = false;
};
