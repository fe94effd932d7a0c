#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"

#include "utilities/utilitiesdll/foundation/VMutex.h"

#include <sddl.h>

namespace
{

constexpr DWORD kdwUseRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Authenticated users and the two service accounts may use the mutex; the system and administrators control it.
constexpr wchar_t kszAccess[] = L"D:(A;;0x100001;;;AU)(A;;0x100001;;;LS)(A;;0x100001;;;NS)(A;;GA;;;SY)(A;;GA;;;BA)";
static_assert(kdwUseRights == 0x100001);

bool IsTaken(unsigned long result)
{
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

} // namespace

CVString SharedMutexName(const CVString& name)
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

win32::UniqueHandle MakeSharedMutex(const CVString& name)
{
    win32::UniqueLocal<> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kszAccess, SDDL_REVISION_1, descriptor.Put(), nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    return win32::UniqueHandle(::CreateMutexExW(&attributes, SharedMutexName(name), 0, kdwUseRights));
}

bool TakeSharedMutex(VMutex& mutex, unsigned long milliseconds)
{
    return IsTaken(mutex.Wait(milliseconds));
}

bool TakeSharedMutex(HANDLE mutex, unsigned long milliseconds)
{
    return mutex && IsTaken(::WaitForSingleObject(mutex, milliseconds));
}
