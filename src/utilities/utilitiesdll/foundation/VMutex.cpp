#include "utilities/utilitiesdll/foundation/VMutex.h"

#include "utilities/utilitiesdll/foundation/internal/SharedMutexWait.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <sddl.h>

namespace
{

constexpr DWORD kdwUseRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Authenticated users and the two service accounts may use the mutex; the system and administrators control it.
constexpr wchar_t kszAccess[] = L"D:(A;;0x100001;;;AU)(A;;0x100001;;;LS)(A;;0x100001;;;NS)(A;;GA;;;SY)(A;;GA;;;BA)";
static_assert(kdwUseRights == 0x100001);

CVString NormalizedName(const CVString& name)
{
    CVString prefix;
    for (const CVString candidate : {L"Global\\", L"Local\\"})
    {
        if (name.Left(candidate.GetLength()) == candidate)
            prefix = candidate;
    }
    CVString rest = name.Mid(prefix.GetLength());
    rest.Replace(L'\\', L'_');
    return prefix + rest;
}

} // namespace

VMutex::VMutex(const CVString& name) : m_csName(NormalizedName(name))
{
    win32::UniqueLocal<> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kszAccess, SDDL_REVISION_1, descriptor.Put(), nullptr))
        return;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    m_hMutex = ::CreateMutexExW(&attributes, m_csName, 0, kdwUseRights);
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
    constexpr unsigned long kulContentionMilliseconds = 10'000;
    VMutex probe(name);
    if (!TakeSharedMutex(probe, kulContentionMilliseconds) && ::IsDebuggerPresent())
        ::DebugBreak();
}
