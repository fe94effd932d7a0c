#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/FixedBlockSizeMemoryPool.h"

#include <atomic>
#include <memory>
#include <vector>

class ConstraintExecutionContextStack;
class ExecutionContextStack;
class RaiseSite;

// The index of the thread-local slot that holds each thread's storage; TLS_OUT_OF_INDEXES when there is none.
Q4UTIL_API unsigned long GetUtilitiesDllTlsData();

// What the library keeps for each thread that calls it: the pool behind its shared pointers, its two stacks of
// execution contexts and its caches. Made on first use; destroyed when the thread ends or the library is unloaded.
// Every getter clears the thread's last error.
class Q4UTIL_API UtilitiesDllPerThreadStorage
{
public:
    UtilitiesDllPerThreadStorage(const UtilitiesDllPerThreadStorage&) = delete;
    UtilitiesDllPerThreadStorage& operator=(const UtilitiesDllPerThreadStorage&) = delete;

    // Throw ExceptionOutOfMemory, or ExceptionAccessPriorToInitialization after the library's clean-up.
    static UtilitiesDllPerThreadStorage& GetUtilitiesDllPerThreadStorageObject();
    static FixedBlockSizeMemoryPool& GetSharedPtrMemoryPool();

    // After such a failure these give a thread that has no storage a process-wide stack instead, so that the failure
    // itself can be reported.
    static ExecutionContextStack& GetExecutionContextStack();
    static ConstraintExecutionContextStack& GetConstraintExecutionContextStack();

    // The caches behind GlobalCaches, whose header names their types. Never null; they throw as the first two do.
    static void* GetVDevmodePropertyBagCache();
    static void* GetVDevmodeAttributeBytesIndexedListCache();
    static void* GetDeviceSettingsManagerCache();
    static void* GetPCLHalftonesCache();

    // The library calls these itself when it is loaded, a thread ends and it is unloaded.
    static void InitializeDueToProcessAttach();
    static void CleanUpDueToThreadDetach(bool unused);
    static void CleanUpDueToProcessDetach();

    // A diagnostic hook; does nothing.
    void Dump() const;

private:
    enum class Marker
    {
        Unloaded = 0,
        ReportingFailure = 23456,
        Usable = 34567,
    };

    // A cache of a type that this header cannot name, with the function that deletes it.
    using OwnedCache = std::unique_ptr<void, void (*)(void*)>;

    UtilitiesDllPerThreadStorage();
    ~UtilitiesDllPerThreadStorage();

    static FixedBlockSizeMemoryPool MakeSharedPtrMemoryPool();
    static UtilitiesDllPerThreadStorage& CreateForThisThread();
    static void Destroy(UtilitiesDllPerThreadStorage* storage);
    template <class Stack>
    static Stack& GetStack(std::unique_ptr<Stack> UtilitiesDllPerThreadStorage::*member, const RaiseSite& unloadedSite,
                           const RaiseSite& nullSite);
    template <class Cache>
    static void* GetCache(OwnedCache UtilitiesDllPerThreadStorage::*member, std::unique_ptr<Cache> (*create)(),
                          const RaiseSite& unloadedSite, const RaiseSite& nullSite);
    void TakeOwnershipOfMemoryPoolsAtDllProcessDetach(UtilitiesDllPerThreadStorage& other);

    static std::atomic<Marker> s_eMarker;
    // Guards the list, creation and destruction, and every move of blocks between pools.
    static StaticLibCriticalResource m_soAllocatedObjectsVectorResource;
    static std::vector<UtilitiesDllPerThreadStorage*> m_vpoAllocatedObjects;
    static FixedBlockSizeMemoryPool m_soSharedPtrMemoryPoolForNewThreads;

    // First, so that the slot's value is also the pool's address.
    FixedBlockSizeMemoryPool m_oSharedPtrMemoryPool;
    std::unique_ptr<ExecutionContextStack> m_poExecutionContextStack;
    std::unique_ptr<ConstraintExecutionContextStack> m_poConstraintExecutionContextStack;
    OwnedCache m_pVDevmodePropertyBagCache{nullptr, nullptr};
    OwnedCache m_pVDevmodeAttributeBytesIndexedListCache{nullptr, nullptr};
    OwnedCache m_pDeviceSettingsManagerCache{nullptr, nullptr};
    OwnedCache m_pPCLHalftonesCache{nullptr, nullptr};
};
