#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// A bare critical section, for class statics that must work while the library is loaded and unloaded.
// The thread that holds it may enter it again.
class Q4UTIL_API StaticLibCriticalResource
{
public:
    StaticLibCriticalResource();
    StaticLibCriticalResource(const StaticLibCriticalResource&) = delete;
    StaticLibCriticalResource& operator=(const StaticLibCriticalResource&) = delete;
    ~StaticLibCriticalResource();

    void acquireOwnership() volatile;
    // False, without waiting, when another thread holds the section.
    bool tryAcquireOwnership() volatile;
    void releaseOwnership() volatile;

private:
    CRITICAL_SECTION* Section() volatile;

    CRITICAL_SECTION m_oSection{};
};

// A critical section that can tell the user of contention. The thread that holds it may enter it again.
class Q4UTIL_API CriticalResource
{
public:
    // The name documents the call; it is not kept.
    explicit CriticalResource(const wchar_t* name);

    // With warnOnContention, shows a message box before it waits for another thread.
    void acquireOwnership(bool warnOnContention = false) volatile;
    void releaseOwnership() volatile;
    // Stops in an attached debugger when another thread holds the section.
    void breakIfContention() volatile;
    // Always empty.
    CVString getDebugDisplayName() const volatile;

private:
    StaticLibCriticalResource m_oSection;
};

// Holds a CriticalResource for the length of a scope.
class Q4UTIL_API OwnedCriticalResource
{
public:
    // The name and the line document the call; they are not used.
    explicit OwnedCriticalResource(volatile CriticalResource& resource, const wchar_t* name = nullptr,
                                   unsigned int line = 0, bool warnOnContention = false);
    OwnedCriticalResource(const OwnedCriticalResource&) = delete;
    OwnedCriticalResource& operator=(const OwnedCriticalResource&) = delete;
    ~OwnedCriticalResource();

    // Diagnostic hooks; no ownership is recorded, so they do nothing.
    static void debugDisplayOwnedResourceCombinations();
    static void debugDisplayOwnedResources();
    static void recordNewOwnershipInfo();
    static void recordOwnershipInstanceAddition();
    static void recordOwnershipInstanceRemoval();
    static void removeRecordedOwnershipInfo();
    static void updateOwnedResourceCombinations();

private:
    volatile CriticalResource* m_poResource;
};

// Holds a StaticLibCriticalResource for the length of a scope.
class OwnedStaticLibCriticalResource
{
public:
    explicit OwnedStaticLibCriticalResource(volatile StaticLibCriticalResource& resource) : m_poResource(&resource)
    {
        m_poResource->acquireOwnership();
    }
    OwnedStaticLibCriticalResource(const OwnedStaticLibCriticalResource&) = delete;
    OwnedStaticLibCriticalResource& operator=(const OwnedStaticLibCriticalResource&) = delete;
    ~OwnedStaticLibCriticalResource() { m_poResource->releaseOwnership(); }

private:
    volatile StaticLibCriticalResource* m_poResource;
};
