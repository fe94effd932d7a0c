#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/ExecutionContextStack.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"
#include "utilities/utilitiesdll/storage/GlobalCaches.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

// Users quote these places in their reports, so they do not follow the source.
constexpr char kszFile[] = "utilitiesdllperthreadstorage";
constexpr wchar_t kszGetObject[] = L"UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject";
constexpr wchar_t kszGetStack[] = L"UtilitiesDllPerThreadStorage::GetExecutionContextStack";
constexpr wchar_t kszGetConstraintStack[] = L"UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack";
constexpr wchar_t kszGetPropertyBags[] = L"UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache";
constexpr wchar_t kszGetDevmodeLists[] = L"UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache";
constexpr wchar_t kszGetDeviceSettings[] = L"UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache";
constexpr wchar_t kszGetHalftones[] = L"UtilitiesDllPerThreadStorage::GetPCLHalftonesCache";
constexpr RaiseSite koOutOfMemorySite{kszGetObject, kszFile, 160};
constexpr RaiseSite koStackUnloadedSite{kszGetStack, kszFile, 572};
constexpr RaiseSite koStackNullSite{kszGetStack, kszFile, 599};
constexpr RaiseSite koConstraintStackUnloadedSite{kszGetConstraintStack, kszFile, 616};
constexpr RaiseSite koConstraintStackNullSite{kszGetConstraintStack, kszFile, 643};
constexpr RaiseSite koPropertyBagsUnloadedSite{kszGetPropertyBags, kszFile, 662};
constexpr RaiseSite koPropertyBagsNullSite{kszGetPropertyBags, kszFile, 676};
constexpr RaiseSite koDevmodeListsUnloadedSite{kszGetDevmodeLists, kszFile, 692};
constexpr RaiseSite koDevmodeListsNullSite{kszGetDevmodeLists, kszFile, 706};
constexpr RaiseSite koDeviceSettingsUnloadedSite{kszGetDeviceSettings, kszFile, 722};
constexpr RaiseSite koDeviceSettingsNullSite{kszGetDeviceSettings, kszFile, 736};
constexpr RaiseSite koHalftonesUnloadedSite{kszGetHalftones, kszFile, 751};
constexpr RaiseSite koHalftonesNullSite{kszGetHalftones, kszFile, 765};

constexpr size_t kuBlocksPerChunk = 4000;

DWORD s_dwSlot = TLS_OUT_OF_INDEXES;

UtilitiesDllPerThreadStorage* StorageOfThisThread()
{
    return s_dwSlot == TLS_OUT_OF_INDEXES ? nullptr
                                          : static_cast<UtilitiesDllPerThreadStorage*>(::TlsGetValue(s_dwSlot));
}

} // namespace

constinit std::atomic<UtilitiesDllPerThreadStorage::Marker> UtilitiesDllPerThreadStorage::s_eMarker = Marker::Unloaded;

unsigned long GetUtilitiesDllTlsData()
{
    return s_dwSlot;
}

void* SharedPtrBlocks::Take()
{
    return UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool().AllocateFromPool(kuBlockSize);
}

void SharedPtrBlocks::Return(void* block) noexcept
{
    try
    {
        UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool().ReturnToPool(block, kuBlockSize);
    }
    catch (...)
    {
        // A thread that can have no pool drops the block; its chunk is freed at unload like all others.
    }
}

FixedBlockSizeMemoryPool UtilitiesDllPerThreadStorage::MakeSharedPtrMemoryPool()
{
    return {L"struct SharedPtrInfoStruct", SharedPtrBlocks::kuBlockSize, kuBlocksPerChunk, true};
}

UtilitiesDllPerThreadStorage::UtilitiesDllPerThreadStorage() : m_oSharedPtrMemoryPool(MakeSharedPtrMemoryPool())
{
    const OwnedStaticLibCriticalResource lock(m_soAllocatedObjectsVectorResource);
    m_oSharedPtrMemoryPool.CombineOtherMemoryPoolWithThisOne(m_soSharedPtrMemoryPoolForNewThreads);
}

UtilitiesDllPerThreadStorage::~UtilitiesDllPerThreadStorage()
{
    // These release shared pointers, so they go while the pool is still whole.
    m_pVDevmodePropertyBagCache.reset();
    m_pVDevmodeAttributeBytesIndexedListCache.reset();
    m_pDeviceSettingsManagerCache.reset();
    m_pPCLHalftonesCache.reset();
    m_poExecutionContextStack.reset();
    m_poConstraintExecutionContextStack.reset();

    const OwnedStaticLibCriticalResource lock(m_soAllocatedObjectsVectorResource);
    if (this == StorageOfThisThread())
    {
        m_oSharedPtrMemoryPool.RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();
        m_soSharedPtrMemoryPoolForNewThreads.CombineOtherMemoryPoolWithThisOne(m_oSharedPtrMemoryPool);
    }
}

UtilitiesDllPerThreadStorage& UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject()
{
    UtilitiesDllPerThreadStorage* storage = StorageOfThisThread();
    return storage ? *storage : CreateForThisThread();
}

UtilitiesDllPerThreadStorage& UtilitiesDllPerThreadStorage::CreateForThisThread()
{
    // Before the lock, which no longer exists late in the unload.
    if (s_dwSlot == TLS_OUT_OF_INDEXES)
        RaiseWithoutContext<ExceptionAccessPriorToInitialization>(kszGetObject);

    const OwnedStaticLibCriticalResource lock(m_soAllocatedObjectsVectorResource);
    win32::UniqueLocal<> block(::LocalAlloc(LMEM_ZEROINIT, sizeof(UtilitiesDllPerThreadStorage)));
    if (!block || !::TlsSetValue(s_dwSlot, nullptr)) // a high slot needs memory when a thread first sets it
    {
        s_eMarker = Marker::ReportingFailure;
        RaiseWithoutContext<ExceptionOutOfMemory>(koOutOfMemorySite);
    }

    UtilitiesDllPerThreadStorage*& entry = m_vpoAllocatedObjects.emplace_back();
    entry = new (block.Release()) UtilitiesDllPerThreadStorage;
    ::TlsSetValue(s_dwSlot, entry);
    if (s_eMarker == Marker::ReportingFailure)
        s_eMarker = Marker::Usable;
    return *entry;
}

FixedBlockSizeMemoryPool& UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool()
{
    return GetUtilitiesDllPerThreadStorageObject().m_oSharedPtrMemoryPool;
}

template <class Stack>
Stack& UtilitiesDllPerThreadStorage::GetStack(std::unique_ptr<Stack> UtilitiesDllPerThreadStorage::*member,
                                              const RaiseSite& unloadedSite, const RaiseSite& nullSite)
{
    if (s_eMarker == Marker::Unloaded)
    {
        s_eMarker = Marker::ReportingFailure;
        RaiseWithoutContext<ExceptionAccessPriorToInitialization>(unloadedSite);
    }
    // Only a thread that the failure left without storage is given the shared stack: the others keep their own, which
    // no other thread pushes onto, and which still hold their contexts.
    if (s_eMarker == Marker::ReportingFailure && !StorageOfThisThread())
    {
        static Stack s_oFallback;
        return s_oFallback;
    }

    std::unique_ptr<Stack>& stack = GetUtilitiesDllPerThreadStorageObject().*member;
    if (!stack)
        stack = std::make_unique<Stack>();
    if (!stack)
    {
        s_eMarker = Marker::ReportingFailure;
        RaiseWithoutContext<ExceptionAutoPtrNull>(nullSite);
    }
    return *stack;
}

ExecutionContextStack& UtilitiesDllPerThreadStorage::GetExecutionContextStack()
{
    return GetStack(&UtilitiesDllPerThreadStorage::m_poExecutionContextStack, koStackUnloadedSite, koStackNullSite);
}

ConstraintExecutionContextStack& UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack()
{
    return GetStack(&UtilitiesDllPerThreadStorage::m_poConstraintExecutionContextStack, koConstraintStackUnloadedSite,
                    koConstraintStackNullSite);
}

template <class Cache>
void* UtilitiesDllPerThreadStorage::GetCache(OwnedCache UtilitiesDllPerThreadStorage::*member,
                                             std::unique_ptr<Cache> (*create)(), const RaiseSite& unloadedSite,
                                             const RaiseSite& nullSite)
{
    if (s_eMarker == Marker::Unloaded)
        RaiseWithoutContext<ExceptionAccessPriorToInitialization>(unloadedSite);

    OwnedCache& cache = GetUtilitiesDllPerThreadStorageObject().*member;
    if (!cache)
        cache = OwnedCache(create().release(), [](void* owned) { delete static_cast<Cache*>(owned); });
    if (!cache)
        Raise<ExceptionAutoPtrNull>(nullSite);
    return cache.get();
}

void* UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache()
{
    return GetCache(&UtilitiesDllPerThreadStorage::m_pVDevmodePropertyBagCache,
                    GlobalCaches::CreateVDevmodePropertyBagCache, koPropertyBagsUnloadedSite, koPropertyBagsNullSite);
}

void* UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache()
{
    return GetCache(&UtilitiesDllPerThreadStorage::m_pVDevmodeAttributeBytesIndexedListCache,
                    GlobalCaches::CreateVDevmodeAttributeBytesIndexedListCache, koDevmodeListsUnloadedSite,
                    koDevmodeListsNullSite);
}

void* UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache()
{
    return GetCache(&UtilitiesDllPerThreadStorage::m_pDeviceSettingsManagerCache,
                    GlobalCaches::CreateDeviceSettingsManagerCache, koDeviceSettingsUnloadedSite,
                    koDeviceSettingsNullSite);
}

void* UtilitiesDllPerThreadStorage::GetPCLHalftonesCache()
{
    return GetCache(&UtilitiesDllPerThreadStorage::m_pPCLHalftonesCache, GlobalCaches::CreatePCLHalftonesCache,
                    koHalftonesUnloadedSite, koHalftonesNullSite);
}

void UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach()
{
    if (s_dwSlot == TLS_OUT_OF_INDEXES)
        s_dwSlot = ::TlsAlloc();
    if (s_dwSlot != TLS_OUT_OF_INDEXES)
        s_eMarker = Marker::Usable;
}

void UtilitiesDllPerThreadStorage::Destroy(UtilitiesDllPerThreadStorage* storage)
{
    std::erase(m_vpoAllocatedObjects, storage);
    storage->~UtilitiesDllPerThreadStorage();
    ::LocalFree(storage);
}

void UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(bool)
{
    if (s_dwSlot == TLS_OUT_OF_INDEXES)
        return;

    const OwnedStaticLibCriticalResource lock(m_soAllocatedObjectsVectorResource);
    if (UtilitiesDllPerThreadStorage* storage = StorageOfThisThread())
    {
        Destroy(storage);
        ::TlsSetValue(s_dwSlot, nullptr);
    }
}

void UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach()
{
    if (s_dwSlot == TLS_OUT_OF_INDEXES)
        return;

    // What the other threads' objects release needs a pool on this thread, so it adopts one rather than make one.
    const OwnedStaticLibCriticalResource lock(m_soAllocatedObjectsVectorResource);
    if (!StorageOfThisThread() && !m_vpoAllocatedObjects.empty())
        ::TlsSetValue(s_dwSlot, m_vpoAllocatedObjects.front());

    UtilitiesDllPerThreadStorage* const own = StorageOfThisThread();
    while (own && m_vpoAllocatedObjects.size() > 1)
    {
        UtilitiesDllPerThreadStorage* other = m_vpoAllocatedObjects[m_vpoAllocatedObjects.front() == own ? 1 : 0];
        own->TakeOwnershipOfMemoryPoolsAtDllProcessDetach(*other);
        Destroy(other);
    }
    CleanUpDueToThreadDetach(false);

    s_eMarker = Marker::Unloaded;
    m_vpoAllocatedObjects.clear();
    ::TlsFree(std::exchange(s_dwSlot, TLS_OUT_OF_INDEXES));
}

void UtilitiesDllPerThreadStorage::TakeOwnershipOfMemoryPoolsAtDllProcessDetach(UtilitiesDllPerThreadStorage& other)
{
    m_oSharedPtrMemoryPool.CombineOtherMemoryPoolWithThisOne(other.m_oSharedPtrMemoryPool);
}

void UtilitiesDllPerThreadStorage::Dump() const {}
