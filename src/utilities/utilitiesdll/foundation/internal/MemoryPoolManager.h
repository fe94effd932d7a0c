#pragma once

#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/FixedBlockSizeMemoryPool.h"

#include <map>
#include <utility>
#include <vector>

// Carves the chunks of every pool from one private heap, and keeps the free lists of pools that have ended for later
// pools of the same geometry. Memory goes back to the system only at unload; from then on both operations do nothing.
class MemoryPoolManager
{
public:
    using Geometry = std::pair<size_t, size_t>;

    static Geometry GeometryOf(const MemoryPoolRecord& record)
    {
        return {record.m_uBlockSize, record.m_uBlocksPerChunk};
    }

    // Gives the record the earliest recycled list of its geometry, or else a new chunk. Throws std::bad_alloc.
    static void RefillPool(MemoryPoolRecord& record);
    // Takes over the record's free list.
    static void Recycle(MemoryPoolRecord& record) noexcept;

private:
    enum class State
    {
        Alive = 99,
        ShutDown = -67,
    };

    MemoryPoolManager();
    ~MemoryPoolManager();

    void AddChunk(MemoryPoolRecord& record);
    void Shutdown();

    static State s_eState;
    static StaticLibCriticalResource s_oResource;
    static MemoryPoolManager s_oInstance;

    HANDLE m_hHeap; // null when the global allocator stands in for it
    std::vector<void*> m_vpChunks;
    std::multimap<Geometry, MemoryPoolRecord> m_oRecycled;
};
