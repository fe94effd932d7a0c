#include "utilities/utilitiesdll/foundation/internal/MemoryPoolManager.h"

#include "utilities/debuggingandexceptions/TestAutomationSupport.h"

#include <cstdint>
#include <new>

constinit MemoryPoolManager::State MemoryPoolManager::s_eState = State::Alive;

MemoryPoolManager::MemoryPoolManager() : m_hHeap(::HeapCreate(HEAP_NO_SERIALIZE, 0, 0)) {}

MemoryPoolManager::~MemoryPoolManager()
{
    Shutdown();
}

void MemoryPoolManager::RefillPool(MemoryPoolRecord& record)
{
    if (s_eState != State::Alive)
        return;

    const OwnedStaticLibCriticalResource lock(s_oResource);
    const auto [earliest, end] = s_oInstance.m_oRecycled.equal_range(GeometryOf(record));
    if (earliest == end)
        return s_oInstance.AddChunk(record);
    record.TakeBlocksOf(earliest->second);
    s_oInstance.m_oRecycled.erase(earliest);
}

void MemoryPoolManager::AddChunk(MemoryPoolRecord& record)
{
    if (record.m_uBlocksPerChunk > SIZE_MAX / record.m_uBlockSize)
        throw std::bad_alloc();
    const size_t size = record.m_uBlockSize * record.m_uBlocksPerChunk;

    // The entry comes first, so that a chunk is never held without one.
    void*& chunk = m_vpChunks.emplace_back();
    chunk = m_hHeap ? ::HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, size) : ::operator new(size, std::nothrow);
    if (!chunk)
    {
        m_vpChunks.pop_back();
        throw std::bad_alloc();
    }
    for (size_t end = size; end > 0; end -= record.m_uBlockSize)
        record.Push(static_cast<BYTE*>(chunk) + end - record.m_uBlockSize);
}

void MemoryPoolManager::Recycle(MemoryPoolRecord& record) noexcept
{
    if (s_eState != State::Alive || !record.m_pFreeList)
        return;

    const OwnedStaticLibCriticalResource lock(s_oResource);
    try
    {
        const MemoryPoolRecord keeper(L"Unassigned/Available", record.m_uObjectSize, record.m_uBlocksPerChunk);
        s_oInstance.m_oRecycled.emplace(GeometryOf(record), keeper)->second.TakeBlocksOf(record);
    }
    catch (const std::bad_alloc&)
    {
        // The blocks stay with their pool; their chunks are freed at unload like all others.
    }
}

void MemoryPoolManager::Shutdown()
{
    if (m_hHeap)
    {
        ::HeapDestroy(m_hHeap);
    }
    else
    {
        for (void* chunk : m_vpChunks)
            ::operator delete(chunk);
    }
    m_vpChunks.clear();
    m_oRecycled.clear();
    s_eState = State::ShutDown;
    TestAutomationSupport::RecordTickCountAtUnload();
}
