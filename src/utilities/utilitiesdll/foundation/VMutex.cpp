#include "utilities/utilitiesdll/foundation/VMutex.h"

#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"
#include "utilities/utilitiesdll/win32/Unique.h"

// The name first: once the mutex is made, nothing may fail before the object owns it.
VMutex::VMutex(const CVString& name) : m_csName(SharedMutexName(name))
{
    m_hMutex = MakeSharedMutex(m_csName).Release();
}

VMutex::VMutex(const VMutex& other) : m_csName(other.m_csName)
{
    const HANDLE process = ::GetCurrentProcess();
    if (other.m_hMutex &&
        !::DuplicateHandle(process, other.m_hMutex, process, &m_hMutex, 0, FALSE, DUPLICATE_SAME_ACCESS))
        m_hMutex = nullptr;
}

VMutex& VMutex::operator=(const VMutex& other)
{
    if (this != &other)
    {
        VMutex copy(other);
        std::swap(m_hMutex, copy.m_hMutex);
        m_csName = other.m_csName;
    }
    return *this;
}

VMutex::~VMutex()
{
    const win32::LastErrorKeeper keeper;
    if (const win32::UniqueHandle mutex{m_hMutex})
        ::ReleaseMutex(mutex.Get());
}

unsigned long VMutex::Wait(unsigned long milliseconds)
{
    return m_hMutex ? ::WaitForSingleObject(m_hMutex, milliseconds) : ERROR_INVALID_HANDLE;
}

bool VMutex::WaitWithRetry(unsigned long intervalMilliseconds, unsigned long retries)
{
    unsigned long result = Wait(intervalMilliseconds);
    while (result == WAIT_TIMEOUT && (retries == INFINITE || retries-- > 0))
        result = Wait(intervalMilliseconds);
    return result == WAIT_OBJECT_0;
}

void VMutex::breakIfContention(const CVString& name)
{
    VMutex probe(name);
    if (!TakeSharedMutex(probe, kulLongSharedMutexWaitMilliseconds) && ::IsDebuggerPresent())
        ::DebugBreak();
}
