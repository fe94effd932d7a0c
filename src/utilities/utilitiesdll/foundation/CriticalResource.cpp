/*
 * Wraps a Win32 critical section in two layers and a scope guard. The inner layer creates and
 * deletes the section and maps acquire, try and release to the system calls, while the outer one
 * adds optional reactions to contention. The guard acquires in its constructor and releases in its
 * destructor, so the resource has to outlive it. A thread may acquire repeatedly, but each
 * successful acquire needs its own release on that same thread.
 */
#include "utilities/utilitiesdll/foundation/CriticalResource.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

StaticLibCriticalResource::StaticLibCriticalResource()
{
    ::InitializeCriticalSection(&m_oSection);
}

StaticLibCriticalResource::~StaticLibCriticalResource()
{
    ::DeleteCriticalSection(&m_oSection);
}

CRITICAL_SECTION* StaticLibCriticalResource::Section() volatile
{
    // The methods are volatile so that volatile objects can be locked, but the Win32 calls take a
    // plain pointer. The qualifier is removed here for all of them.
    return const_cast<CRITICAL_SECTION*>(&m_oSection);
}

void StaticLibCriticalResource::acquireOwnership() volatile
{
    ::EnterCriticalSection(Section());
}

bool StaticLibCriticalResource::tryAcquireOwnership() volatile
{
    return ::TryEnterCriticalSection(Section());
}

void StaticLibCriticalResource::releaseOwnership() volatile
{
    ::LeaveCriticalSection(Section());
}

CriticalResource::CriticalResource(const wchar_t*) {}

void CriticalResource::acquireOwnership(bool warnOnContention) volatile
{
    if (warnOnContention)
    {
        // A successful try already owns the section. Going on to the acquire below would enter it
        // twice, and the caller's one release would then leave it held.
        if (m_oSection.tryAcquireOwnership())
            return;
        VorlaUtilities::NoHangDebugMessageBox(nullptr, L"Thread contention encountered for this resource. Just an FYI.",
                                              L"CriticalResource.", MB_TASKMODAL);
    }
    m_oSection.acquireOwnership();
}

void CriticalResource::releaseOwnership() volatile
{
    m_oSection.releaseOwnership();
}

void CriticalResource::breakIfContention() volatile
{
    // The try is just a probe, so ownership gained by it is given back at once. A thread that
    // already holds the section succeeds here too and does not break.
    if (m_oSection.tryAcquireOwnership())
        m_oSection.releaseOwnership();
    else if (::IsDebuggerPresent())
        ::DebugBreak();
}

CVString CriticalResource::getDebugDisplayName() const volatile
{
    return {};
}

OwnedCriticalResource::OwnedCriticalResource(volatile CriticalResource& resource, const wchar_t*, unsigned int,
                                             bool warnOnContention)
    : m_poResource(&resource)
{
    m_poResource->acquireOwnership(warnOnContention);
}

OwnedCriticalResource::~OwnedCriticalResource()
{
    m_poResource->releaseOwnership();
}

void OwnedCriticalResource::debugDisplayOwnedResourceCombinations() {}

void OwnedCriticalResource::debugDisplayOwnedResources() {}

void OwnedCriticalResource::recordNewOwnershipInfo() {}

void OwnedCriticalResource::recordOwnershipInstanceAddition() {}

void OwnedCriticalResource::recordOwnershipInstanceRemoval() {}

void OwnedCriticalResource::removeRecordedOwnershipInfo() {}

void OwnedCriticalResource::updateOwnedResourceCombinations() {}
