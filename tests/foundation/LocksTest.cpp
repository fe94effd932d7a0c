#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"

#include <thread>
#include <wtsapi32.h>

namespace
{

TEST(CriticalResource, TellsOfContentionOnlyWithAnotherThread)
{
    CriticalResource resource(L"name");
    const NamedEvent told(UniqueName(L"told"));
    int boxes = 0;
    const auto noSessions = SWAP_IMPORT(WTSEnumerateSessionsW, [](auto...) { return FALSE; });
    const auto box = SWAP_IMPORT(MessageBoxW, [&](HWND, const wchar_t* text, const wchar_t*, UINT) {
        EXPECT_STREQ(text, L"Thread contention encountered for this resource. Just an FYI.");
        ++boxes;
        told.Set();
        return IDOK;
    });

    bool entered = false;
    std::jthread other;
    {
        const OwnedCriticalResource held(resource);
        const OwnedCriticalResource again(resource, L"name", 1, true);
        other = std::jthread([&] {
            resource.breakIfContention();
            const OwnedCriticalResource waiting(resource, L"name", 1, true);
            entered = true;
        });
        ASSERT_TRUE(told.Wait());
        EXPECT_FALSE(entered);
    }
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(boxes, 1);
}

TEST(VMutex, NormalisesItsName)
{
    const CVString tail = UniqueName(L"");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Global\\a\\b", L"Global\\a_b"}, {L"Local\\x", L"Local\\x"}, {L"a\\b", L"a_b"}, {L"global\\a", L"global_a"}};
    for (const auto& [given, real] : cases)
    {
        const VMutex mutex(given + tail);
        EXPECT_TRUE(win32::UniqueHandle(::OpenMutexW(SYNCHRONIZE, FALSE, real + tail))) << CVString(given);
    }
}

CHILD_ROUTINE(HoldMutexForEver)
{
    VMutex mutex(arguments[0]);
    ASSERT_TRUE(mutex.WaitWithRetry(0, 0));
    NamedEvent(arguments[1]).Set();
    ::Sleep(INFINITE);
}

TEST(VMutex, TimesOutWhileAnotherProcessHoldsItAndIsAbandonedWhenThatIsKilled)
{
    const CVString name = UniqueName(L"mutex");
    const NamedEvent held(name + L"held");
    VMutex mutex(name);
    ChildProcess owner(HoldMutexForEver, {.arguments = {name, name + L"held"}});
    ASSERT_TRUE(held.Wait());
    {
        int waits = 0;
        const auto counted = SWAP_IMPORT(WaitForSingleObject, [&](HANDLE handle, DWORD) {
            ++waits;
            return ::WaitForSingleObject(handle, 0);
        });
        EXPECT_FALSE(mutex.WaitWithRetry(1, 2));
        EXPECT_EQ(waits, 3);
        VMutex::breakIfContention(name);
    }
    EXPECT_EQ(mutex.Wait(1), static_cast<DWORD>(WAIT_TIMEOUT));
    owner.Kill();
    EXPECT_EQ(mutex.Wait(INFINITE), WAIT_ABANDONED);
}

TEST(VMutex, CopiesHaveTheirOwnHandlesAndAFailedOneHasNone)
{
    const CVString taken = UniqueName(L"taken");
    const NamedEvent sameName(taken);
    VMutex failed(taken);
    EXPECT_EQ(VMutex(failed).Wait(0), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(failed.WaitWithRetry(1, INFINITE));

    const int handles = OpenHandleCount();
    {
        VMutex target(UniqueName(L"target"));
        target = VMutex(VMutex(UniqueName(L"source")));
        EXPECT_EQ(VMutex(target).Wait(0), WAIT_OBJECT_0);
        EXPECT_EQ(target.Wait(0), WAIT_OBJECT_0);
    }
    EXPECT_EQ(OpenHandleCount(), handles);
}

} // namespace
