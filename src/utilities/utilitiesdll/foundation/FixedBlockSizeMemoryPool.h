#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <cstddef>

// A list of free blocks of one size, each holding the address of the next, with the geometry it is refilled by.
struct MemoryPoolRecord
{
    static constexpr size_t kuNameUnits = 64;

    MemoryPoolRecord(const wchar_t* name, size_t objectSize, size_t blocksPerChunk);

    void Push(void* block);
    void* Pop();
    // Moves the other record's blocks behind this one's.
    void TakeBlocksOf(MemoryPoolRecord& other);

    void* m_pFreeList = nullptr;
    wchar_t m_szName[kuNameUnits]{};
    size_t m_uObjectSize;
    size_t m_uBlockSize;
    size_t m_uBlocksPerChunk;
};

// A pool of equal-sized blocks. It has no lock and belongs to one thread. Its memory comes in chunks from one
// process-wide manager and stays valid until the library is unloaded, so a block may be returned to any pool of the
// same geometry.
class Q4UTIL_API FixedBlockSizeMemoryPool
{
public:
    // A block has at least 8 bytes and a chunk at least 2 blocks. The name is cut to 63 units.
    FixedBlockSizeMemoryPool(const wchar_t* name, size_t objectSize, size_t blocksPerChunk, bool collectStatistics,
                             bool unused = false);
    FixedBlockSizeMemoryPool(const FixedBlockSizeMemoryPool&) = delete;
    FixedBlockSizeMemoryPool& operator=(const FixedBlockSizeMemoryPool&) = delete;
    ~FixedBlockSizeMemoryPool();

    // Throws std::bad_alloc when no chunk can be had. Neither operation uses the size.
    void* AllocateFromPool(size_t size);
    void ReturnToPool(void* block, size_t size);

    // Takes over the other pool's free blocks when both are valid and have the same geometry.
    void CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& other);
    // Hands the free blocks to the manager, for the next pool of this geometry.
    void RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();

    // Return the units that the text needs with its terminator, and copy it only when the buffer has that many.
    unsigned int GetStatisticsDisplayString(wchar_t* buffer, unsigned int units) const;
    unsigned int GetDumpDisplayString(wchar_t* buffer, unsigned int units, bool detailed) const;

private:
    static constexpr int knValid = 89;
    static constexpr int knDestroyed = -77;

    // Volatile, or the compiler would drop the destructor's store.
    volatile int m_nValidity = knValid;
    MemoryPoolRecord m_oRecord;
    bool m_bCollectStatistics;
};

// Allocation of arrays, which no pool serves: they come from the global allocator.
class Q4UTIL_API MemoryPoolAllocatorServices
{
public:
    // Throws std::bad_alloc.
    static void* AllocateObjectsFromPool(size_t count, size_t size);
    static void ReturnObjectsToPool(void* memory, size_t count);
};
