// Shared pointers, the pools behind them and the per-thread storage that owns the pools.

#include "utilities/utilitiesdll/foundation/SharedPtr.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"

#include <thread>

namespace
{

using Storage = UtilitiesDllPerThreadStorage;

struct Node
{
    explicit Node(int& deaths) : m_nDeaths(deaths) {}
    ~Node() { ++m_nDeaths; }

    int& m_nDeaths;
    SharedPtr<Node> m_oNext;
};

void* NextBlockOf(FixedBlockSizeMemoryPool& pool)
{
    void* block = pool.AllocateFromPool(0);
    pool.ReturnToPool(block, 0);
    return block;
}

CVString DumpOf(const FixedBlockSizeMemoryPool& pool)
{
    CVString text;
    const unsigned int units = pool.GetDumpDisplayString(nullptr, 0, true);
    pool.GetDumpDisplayString(text.GetBufferSetLength(units - 1), units, true);
    return text;
}

TEST(SharedPtr, TheLastOwningReleaseDeletes)
{
    int deaths = 0;
    Node kept(deaths);
    {
        SharedPtr<Node> first(new Node(deaths), true);
        SharedPtr<Node> second = first;
        EXPECT_FALSE(first.IsUnshared());
        first.Reset(&kept, false);
        first.Reset(&kept, true);
        EXPECT_TRUE(second.IsUnshared());
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    const std::unique_ptr<Node> released(SharedPtr<Node>(new Node(deaths), true).ReleaseOwnership());
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, MayBeAssignedFromInsideItsOwnObject)
{
    int deaths = 0;
    SharedPtr<Node> head(new Node(deaths));
    head->m_oNext.Reset(new Node(deaths));
    const Node* next = head->m_oNext.Get();
    head = head->m_oNext;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(head.Get(), next);
}

TEST(SharedPtr, ComparesTheObjects)
{
    const SharedPtr<int> one(new int(1));
    EXPECT_TRUE(one == SharedPtr<int>(new int(1)));
    EXPECT_TRUE(one < SharedPtr<int>(new int(2)));
    EXPECT_TRUE(SharedPtr<int>() < one);
    EXPECT_FALSE(SharedPtr<int>() == one || SharedPtr<int>() < SharedPtr<int>());
}

TEST(SharedPtr, ABlockJoinsThePoolOfTheThreadThatReleasesIt)
{
    std::optional<SharedPtr<int>> pointer;
    void* block = nullptr;
    std::jthread([&] {
        block = NextBlockOf(Storage::GetSharedPtrMemoryPool());
        pointer.emplace();
    }).join();
    pointer.reset();
    EXPECT_EQ(NextBlockOf(Storage::GetSharedPtrMemoryPool()), block);
}

TEST(MemoryPool, HandsOutChunksInAddressOrderAndRecyclesThemByGeometry)
{
    char* first = nullptr;
    {
        FixedBlockSizeMemoryPool pool(L"odd", 13, 5, false);
        first = static_cast<char*>(pool.AllocateFromPool(0));
        EXPECT_EQ(pool.AllocateFromPool(0), first + 13);
    }
    FixedBlockSizeMemoryPool otherGeometry(L"", 13, 6, false);
    EXPECT_NE(NextBlockOf(otherGeometry), first + 26);
    FixedBlockSizeMemoryPool later(L"", 13, 5, false);
    EXPECT_EQ(NextBlockOf(later), first + 26);

    FixedBlockSizeMemoryPool heir(L"", 13, 5, false);
    heir.CombineOtherMemoryPoolWithThisOne(otherGeometry);
    heir.CombineOtherMemoryPoolWithThisOne(later);
    heir.CombineOtherMemoryPoolWithThisOne(heir);
    EXPECT_EQ(NextBlockOf(heir), first + 26);
    EXPECT_GE(DumpOf(later).Find(L"Needs memory!"), 0);
}

TEST(MemoryPool, DescribesItselfAndSurvivesARefusedChunk)
{
    const CVString name(L'n', 63);
    FixedBlockSizeMemoryPool pool(name + L"cut", 4, 1, true);
    {
        const auto refused = SWAP_IMPORT(HeapAlloc, [](auto...) { return nullptr; });
        EXPECT_THROW(pool.AllocateFromPool(0), std::bad_alloc);
    }
    NextBlockOf(pool);
    EXPECT_EQ(DumpOf(pool), L"MemoryPool-" + name +
                                L": Has free blocks. New 16-byte chunks of 2 blocks of 8 bytes for 4-byte objects. No "
                                L"statistics collected for " +
                                name);

    wchar_t tooSmall[91] = L"#";
    EXPECT_EQ(pool.GetStatisticsDisplayString(tooSmall, 91), 92u);
    EXPECT_STREQ(tooSmall, L"#");
}

TEST(PerThreadStorage, EachThreadHasItsOwnAndLeavesItsBlocksToTheNext)
{
    const Storage* own = &Storage::GetUtilitiesDllPerThreadStorageObject();
    void* blocks[2]{};
    for (void*& block : blocks)
    {
        std::jthread([&] {
            EXPECT_NE(&Storage::GetUtilitiesDllPerThreadStorageObject(), own);
            block = NextBlockOf(Storage::GetSharedPtrMemoryPool());
        }).join();
    }
    EXPECT_EQ(blocks[0], blocks[1]);

    Storage::InitializeDueToProcessAttach();
    EXPECT_EQ(::TlsGetValue(GetUtilitiesDllTlsData()), own);
}

TEST(PerThreadStorage, ALackOfMemoryCanBeReportedAndPasses)
{
    std::jthread([] {
        const ExecutionContextStack* fallback = nullptr;
        {
            const auto refused = SWAP_IMPORT(LocalAlloc, [](auto...) { return nullptr; });
            EXPECT_EQ(Thrown<ExceptionOutOfMemory>(Storage::GetExecutionContextStack)->GetExceptionLocationLineNumber(),
                      160u);
            fallback = &Storage::GetExecutionContextStack();
        }
        Storage::GetUtilitiesDllPerThreadStorageObject();
        EXPECT_NE(&Storage::GetExecutionContextStack(), fallback);
    }).join();
}

TEST(PerThreadStorage, ALackOfMemoryOnOneThreadLeavesTheOthersTheirOwnStacks)
{
    const ExecutionContextStack* own = &Storage::GetExecutionContextStack();
    std::jthread([] {
        const auto refused = SWAP_IMPORT(LocalAlloc, [](auto...) { return nullptr; });
        EXPECT_TRUE(Thrown<ExceptionOutOfMemory>(Storage::GetExecutionContextStack));
    }).join();
    EXPECT_EQ(&Storage::GetExecutionContextStack(), own);
    std::jthread([] { Storage::GetUtilitiesDllPerThreadStorageObject(); }).join();
}

TEST(PerThreadStorage, UseAfterTheCleanUpRaises)
{
    std::optional<SharedPtr<int>> survivor(std::in_place);
    Storage::CleanUpDueToProcessDetach();

    EXPECT_EQ(GetUtilitiesDllTlsData(), TLS_OUT_OF_INDEXES);
    EXPECT_EQ(Thrown<ExceptionAccessPriorToInitialization>(Storage::GetExecutionContextStack)
                  ->GetExceptionLocationLineNumber(),
              572u);
    EXPECT_THROW(SharedPtr<int>(), ExceptionAccessPriorToInitialization);
    EXPECT_NO_THROW(Storage::GetExecutionContextStack());
    survivor.reset();

    Storage::InitializeDueToProcessAttach();
}

} // namespace
