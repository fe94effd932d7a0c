#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

// Has every process of the machine take turns on one stored file, a value file or a blob, while the object lives. The
// profile calls read, change and rewrite a whole value file by its name and promise nothing across processes, so two
// writers at once lose each other's values. A blob's writer holds the version that it has just put in place, with the
// right to delete it, until it lets go, and a reader's pin meanwhile is refused; taking turns, the reader waits for the
// replacement instead of racing it.
//
// The lock is a mutex in the global namespace with the rights of the library's other shared mutexes, so that the
// spooler, services and low-integrity processes all reach it, and its name comes from the file's full path, case
// folded, so that they all agree on it. Any user may hold it, so it is waited for a bounded time only; past that the
// work goes on without it, as every user may change these files anyway. A thread that holds it may take it again.
// An empty path locks nothing. The mutexes of the files locked last stay open for the process, which stops no one.
class StoredFileLock
{
public:
    explicit StoredFileLock(const CVString& path);
    StoredFileLock(const StoredFileLock&) = delete;
    StoredFileLock& operator=(const StoredFileLock&) = delete;
    ~StoredFileLock();

private:
    win32::SharedHandle m_pMutex;
    bool m_bTaken = false;
};
