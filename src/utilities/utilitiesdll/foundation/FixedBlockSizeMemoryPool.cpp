#include "utilities/utilitiesdll/foundation/FixedBlockSizeMemoryPool.h"

#include "utilities/utilitiesdll/foundation/internal/MemoryPoolManager.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace
{

constexpr size_t kuFewestBlocksPerChunk = 2;

// A block size need not be a multiple of a pointer's, so links are copied rather than dereferenced.
void* NextOf(const void* block)
{
    void* next = nullptr;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void Link(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

CVString Statistics(const MemoryPoolRecord& record)
{
    return CVString(L"No statistics collected for ") + record.m_szName;
}

CVString Description(const MemoryPoolRecord& record, bool detailed)
{
    const wchar_t* state = record.m_pFreeList ? L"Has free blocks. " : L"Needs memory! ";
    return VorlaUtilities::formatString(
        L"MemoryPool-%s: %sNew %ld-byte chunks of %ld blocks of %ld bytes for %ld-byte objects.", record.m_szName,
        detailed ? state : L"", static_cast<long>(record.m_uBlockSize * record.m_uBlocksPerChunk),
        static_cast<long>(record.m_uBlocksPerChunk), static_cast<long>(record.m_uBlockSize),
        static_cast<long>(record.m_uObjectSize));
}

unsigned int CopyOut(const CVString& text, wchar_t* buffer, unsigned int units)
{
    const unsigned int needed = text.GetLength() + 1;
    if (buffer && units >= needed)
        std::copy_n(text.GetLpcwstr(), needed, buffer);
    return needed;
}

} // namespace

MemoryPoolRecord::MemoryPoolRecord(const wchar_t* name, size_t objectSize, size_t blocksPerChunk)
    : m_uObjectSize(objectSize), m_uBlockSize(std::max(objectSize, sizeof(void*))),
      m_uBlocksPerChunk(std::max(blocksPerChunk, kuFewestBlocksPerChunk))
{
    if (name)
        std::copy_n(name, wcsnlen(name, kuNameUnits - 1), m_szName);
}

void MemoryPoolRecord::Push(void* block)
{
    Link(block, std::exchange(m_pFreeList, block));
}

void* MemoryPoolRecord::Pop()
{
    return std::exchange(m_pFreeList, NextOf(m_pFreeList));
}

void MemoryPoolRecord::TakeBlocksOf(MemoryPoolRecord& other)
{
    if (!other.m_pFreeList)
        return;
    void* end = &m_pFreeList;
    while (void* next = NextOf(end))
        end = next;
    Link(end, std::exchange(other.m_pFreeList, nullptr));
}

FixedBlockSizeMemoryPool::FixedBlockSizeMemoryPool(const wchar_t* name, size_t objectSize, size_t blocksPerChunk,
                                                   bool collectStatistics, bool)
    : m_oRecord(name, objectSize, blocksPerChunk), m_bCollectStatistics(collectStatistics)
{
}

FixedBlockSizeMemoryPool::~FixedBlockSizeMemoryPool()
{
    m_nValidity = knDestroyed;
    RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();
}

void* FixedBlockSizeMemoryPool::AllocateFromPool(size_t)
{
    if (!m_oRecord.m_pFreeList)
        MemoryPoolManager::RefillPool(m_oRecord);
    if (!m_oRecord.m_pFreeList)
        throw std::bad_alloc();
    return m_oRecord.Pop();
}

void FixedBlockSizeMemoryPool::ReturnToPool(void* block, size_t)
{
    if (block)
        m_oRecord.Push(block);
}

void FixedBlockSizeMemoryPool::CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& other)
{
    if (this != &other && m_nValidity == knValid && other.m_nValidity == knValid &&
        MemoryPoolManager::GeometryOf(m_oRecord) == MemoryPoolManager::GeometryOf(other.m_oRecord))
        m_oRecord.TakeBlocksOf(other.m_oRecord);
}

void FixedBlockSizeMemoryPool::RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager()
{
    MemoryPoolManager::Recycle(m_oRecord);
}

unsigned int FixedBlockSizeMemoryPool::GetStatisticsDisplayString(wchar_t* buffer, unsigned int units) const
{
    return CopyOut(Statistics(m_oRecord), buffer, units);
}

unsigned int FixedBlockSizeMemoryPool::GetDumpDisplayString(wchar_t* buffer, unsigned int units, bool detailed) const
{
    if (m_nValidity != knValid)
        return CopyOut(L"Object is not initialized!", buffer, units);
    return CopyOut(Description(m_oRecord, detailed) + L' ' + Statistics(m_oRecord), buffer, units);
}

void* MemoryPoolAllocatorServices::AllocateObjectsFromPool(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        throw std::bad_alloc();
    return ::operator new(count* size);
}

void MemoryPoolAllocatorServices::ReturnObjectsToPool(void* memory, size_t)
{
    ::operator delete(memory);
}
