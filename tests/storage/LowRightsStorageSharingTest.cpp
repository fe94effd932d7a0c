// The low-rights storage among the other processes of the machine: the mutexes that they share.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "support/ChildProcess.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"

#include <deque>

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

// The probe mutexes keep their names, which the driver's other processes share, so the test runs alone: every other
// storage made meanwhile would wait for them too.
TEST(LowRightsStorageSharing, ComesUpWhileAnotherProcessHoldsTheProbeMutexesAlone)
{
    const IsolatedCommonData common;
    const CVString held = UniqueName(L"held");
    const NamedEvent taken(held);
    const ChildProcess holder(HoldMutexes, {.arguments = {OwnProcessId(), held, L"LowRightsStorage_IsDiskReadOnly",
                                                          L"LowRightsStorage_IsRegistryReadOnly"}});
    ASSERT_TRUE(taken.Wait());

    // Without a bound this never returns, and the test's time-out ends it.
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    EXPECT_TRUE(storage.SetLongValue(nullptr, L"k", 7));
    EXPECT_EQ(storage.GetLongValue(nullptr, L"k", 0), 7);
}

} // namespace
