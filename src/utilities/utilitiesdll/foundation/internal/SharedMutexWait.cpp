#include "utilities/utilitiesdll/foundation/internal/SharedMutexWait.h"

#include "utilities/utilitiesdll/foundation/VMutex.h"

bool TakeSharedMutex(VMutex& mutex, unsigned long milliseconds)
{
    const unsigned long result = mutex.Wait(milliseconds);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}
