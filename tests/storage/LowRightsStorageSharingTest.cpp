// The low-rights storage among the other processes of the machine: the mutexes that they share.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"

#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <utility>

namespace
{

// Ends when its parent does, so that a parent killed for hanging leaves nothing held behind it.
void WaitForParent(const CVString& processId)
{
    const win32::UniqueHandle parent(::OpenProcess(SYNCHRONIZE, FALSE, _wtoi(processId)));
    ASSERT_TRUE(parent);
    ::WaitForSingleObject(parent.Get(), INFINITE);
}

CVString OwnProcessId()
{
    return CVString::FormatString(L"%lu", ::GetCurrentProcessId());
}

// Takes the mutexes named by the arguments after the first two, says so, and holds them until the parent ends.
CHILD_ROUTINE(HoldMutexes)
{
    // A deque never moves its elements: a mutex left behind by a move would be let go.
    std::deque<VMutex> held;
    for (auto name = arguments.begin() + 2; name != arguments.end(); ++name)
        ASSERT_EQ(held.emplace_back(*name).Wait(0), WAIT_OBJECT_0) << *name;
    NamedEvent(arguments[1]).Set();
    WaitForParent(arguments[0]);
}

// The longest that the library may wait for a mutex that another holds, and room for the rest of a call's work, however
// loaded the machine.
constexpr std::chrono::seconds kBound(10);
constexpr std::chrono::seconds kRoom(5);

// What work gives, run on a thread of its own; nothing when it has not come back within that long. The holder is then
// ended, which leaves the work what it waits for as an abandoned mutex, so that it comes back before the test goes on.
template <class Work>
auto WithinOrNothing(std::chrono::milliseconds limit, ChildProcess& holder, Work work)
    -> std::optional<decltype(work())>
{
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(limit) == std::future_status::ready)
        return done.get();
    holder.Kill();
    done.wait();
    return std::nullopt;
}

// The probe mutexes keep their names, which the driver's other processes share, so the test runs alone: every other
// storage made meanwhile would wait for them too.
TEST(LowRightsStorageSharing, ComesUpWhileAnotherProcessHoldsTheProbeMutexesAlone)
{
    const IsolatedCommonData common;
    const CVString held = UniqueName(L"held");
    const NamedEvent taken(held);
    ChildProcess holder(HoldMutexes, {.arguments = {OwnProcessId(), held, L"LowRightsStorage_IsDiskReadOnly",
                                                    L"LowRightsStorage_IsRegistryReadOnly"}});
    ASSERT_TRUE(taken.Wait());

    // It waits for each of the two the bound at most.
    const auto wrote = WithinOrNothing(2 * kBound + kRoom, holder, [] {
        LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
        return storage.SetLongValue(nullptr, L"k", 7) && storage.GetLongValue(nullptr, L"k", 0) == 7;
    });
    ASSERT_TRUE(wrote) << "it came up only once the holder had ended";
    EXPECT_TRUE(*wrote);
}

constexpr int knWriters = 4;
constexpr int knValuesPerWriter = 30;

// Every process names the same value file by the same storage.
LowRightsStorage SharedStorage()
{
    return LowRightsStorage(L"Shared", L"Values", nullptr, nullptr, nullptr);
}

// The name of the lock that the storage takes for its value file, made by the storage's first call on the file in
// the process; empty when the call made none.
CVString LockOfValueFile(LowRightsStorage& storage)
{
    CVString name;
    const auto making = SWAP_IMPORT(
        CreateMutexExW, [&](SECURITY_ATTRIBUTES* attributes, const wchar_t* made, DWORD flags, DWORD access) {
            if (made && name.IsEmpty())
                name = made;
            return ::CreateMutexExW(attributes, made, flags, access);
        });
    EXPECT_TRUE(storage.SetLongValue(nullptr, L"First", 1));
    return name;
}

// Any user may hold a value file's lock. A call waits for it the bound at most, and then does its work all the same,
// as every user may change the file anyway.
TEST(LowRightsStorageSharing, WritesPastTheBoundWhileAnotherProcessHoldsTheValueFilesLock)
{
    const IsolatedCommonData common;
    LowRightsStorage storage = SharedStorage();
    const CVString lock = LockOfValueFile(storage);
    ASSERT_FALSE(lock.IsEmpty());
    const CVString held = UniqueName(L"held");
    const NamedEvent taken(held);
    ChildProcess holder(HoldMutexes, {.arguments = {OwnProcessId(), held, lock}});
    ASSERT_TRUE(taken.Wait());

    const auto wrote = WithinOrNothing(kBound + kRoom, holder, [&] { return storage.SetLongValue(nullptr, L"k", 7); });
    ASSERT_TRUE(wrote) << "it went on only once the holder had ended";
    EXPECT_TRUE(*wrote);
    // Read past the lock, which is still held.
    EXPECT_EQ(::GetPrivateProfileIntW(L"Data", L"k", 0, storage.GetStoragePath(L"Shared.data")), 7u);
}

// Takes the mutex of that name and ends without letting go of it.
CHILD_ROUTINE(AbandonMutex)
{
    VMutex mutex(arguments[0]);
    ASSERT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    ::ExitProcess(0);
}

CHILD_ROUTINE(TakeMutexAtOnce)
{
    VMutex mutex(arguments[0]);
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
}

// A process that ended while it held a value file's lock left nothing of its own to finish: the next call takes the
// lock, and lets go of it again.
TEST(LowRightsStorageSharing, TakesAValueFilesLockThatAnEndedProcessLeftHeld)
{
    const IsolatedCommonData common;
    LowRightsStorage storage = SharedStorage();
    const CVString lock = LockOfValueFile(storage);
    ASSERT_FALSE(lock.IsEmpty());
    // The storage keeps the lock's mutex open, so that it outlives the child.
    RunInChild(AbandonMutex, {.arguments = {lock}});
    EXPECT_TRUE(storage.SetLongValue(nullptr, L"k", 2));
    EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 0), 2);
    RunInChild(TakeMutexAtOnce, {.arguments = {lock}});
}

CVString TextOf(const CVString& writer, int index)
{
    return CVString::FormatString(L"%s wrote %d", writer.GetLpcwstr(), index);
}

// Says it is ready, waits for the go, then writes strings and numbers into a section of its own.
CHILD_ROUTINE(WriteOwnSection)
{
    LowRightsStorage storage = SharedStorage();
    const CVString& section = arguments[2];
    NamedEvent(arguments[0]).Set();
    ASSERT_TRUE(NamedEvent(arguments[1]).Wait());
    for (int index = 0; index < knValuesPerWriter; ++index)
    {
        EXPECT_TRUE(storage.SetStringValue(section, CVString::FormatString(L"Text%d", index), TextOf(section, index)));
        EXPECT_TRUE(storage.SetLongValue(section, CVString::FormatString(L"Number%d", index), index));
    }
}

TEST(LowRightsStorageSharing, ProcessesWritingOneValueFileAtOnceLoseNothing)
{
    const IsolatedCommonData common;
    const CVString go = UniqueName(L"go");
    // Manual reset, so that one signal lets every writer go.
    const win32::UniqueHandle start(::CreateEventW(nullptr, TRUE, FALSE, go));
    std::deque<NamedEvent> ready;
    std::deque<ChildProcess> writers;
    for (int writer = 0; writer < knWriters; ++writer)
    {
        const CVString readyName = UniqueName(L"ready");
        ready.emplace_back(readyName);
        writers.emplace_back(WriteOwnSection,
                             ChildOptions{.arguments = {readyName, go, CVString::FormatString(L"Writer%d", writer)}});
    }
    for (const NamedEvent& writer : ready)
        ASSERT_TRUE(writer.Wait());
    ::SetEvent(start.Get());
    for (ChildProcess& writer : writers)
        EXPECT_EQ(writer.Wait(), 0u);

    LowRightsStorage storage = SharedStorage();
    std::vector<CVString> sections;
    EXPECT_TRUE(storage.EnumKeyNames(sections));
    EXPECT_THAT(sections, testing::UnorderedElementsAre(L"Writer0", L"Writer1", L"Writer2", L"Writer3"));
    int lost = 0;
    for (int writer = 0; writer < knWriters; ++writer)
    {
        const CVString section = CVString::FormatString(L"Writer%d", writer);
        for (int index = 0; index < knValuesPerWriter; ++index)
        {
            lost += storage.GetStringValue(section, CVString::FormatString(L"Text%d", index), L"") !=
                    TextOf(section, index);
            lost += storage.GetLongValue(section, CVString::FormatString(L"Number%d", index), -1) != index;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << 2 * knWriters * knValuesPerWriter;
}

// Writes its key once the other process has found the file empty. Whether it then finds the file's lock held, or
// has written, it says so on one event.
CHILD_ROUTINE(WriteWhileTheOtherCleansUp)
{
    LowRightsStorage storage = SharedStorage();
    const NamedEvent answered(arguments[2]);
    const auto watched = SWAP_IMPORT(WaitForSingleObject, [&](HANDLE handle, DWORD milliseconds) {
        const DWORD now = ::WaitForSingleObject(handle, 0);
        if (now != WAIT_TIMEOUT)
            return now;
        answered.Set();
        return ::WaitForSingleObject(handle, milliseconds);
    });
    NamedEvent(arguments[0]).Set();
    ASSERT_TRUE(NamedEvent(arguments[1]).Wait());
    EXPECT_TRUE(storage.SetLongValue(nullptr, L"Theirs", 2));
    answered.Set();
}

TEST(LowRightsStorageSharing, TheCleanUpKeepsAKeyThatAnotherProcessWritesMeanwhile)
{
    const IsolatedCommonData common;
    std::optional<LowRightsStorage> storage;
    storage.emplace(L"Shared", L"Values", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage->SetLongValue(nullptr, L"Mine", 1));
    // The data folder stays, so that its removal is no part of the race.
    WriteBytes(storage->GetStoragePath(L"kept.bin"), Bytes("kept"));

    const CVString readyName = UniqueName(L"ready");
    const NamedEvent ready(readyName);
    const NamedEvent checked(readyName + L"checked");
    const NamedEvent answered(readyName + L"answered");
    ChildProcess writer(WriteWhileTheOtherCleansUp,
                        {.arguments = {readyName, readyName + L"checked", readyName + L"answered"}});
    ASSERT_TRUE(ready.Wait());
    ASSERT_TRUE(storage->DeleteValue(nullptr, L"Mine"));
    {
        // The clean-up's look finds no keys; the other process writes before the file goes, or waits.
        bool first = true;
        const auto looked = SWAP_IMPORT(ReadFile, [&](HANDLE file, void* bytes, DWORD room, DWORD* read, auto* at) {
            const BOOL done = ::ReadFile(file, bytes, room, read, at);
            if (std::exchange(first, false))
            {
                checked.Set();
                EXPECT_TRUE(answered.Wait());
            }
            return done;
        });
        storage.reset();
    }
    EXPECT_EQ(writer.Wait(), 0u);
    EXPECT_EQ(SharedStorage().GetLongValue(nullptr, L"Theirs", 0), 2);
}

} // namespace
