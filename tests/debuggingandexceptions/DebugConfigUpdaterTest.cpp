/*
 * Drives a DebugConfigUpdater, whose thread waits for a stop handle and two named events. The
 * change event makes it read the configuration from the registry again and call back if the log
 * file has a new name; the clear event makes it call back without reading. The tests signal by
 * name and wait for events that the callbacks set; since the thread runs on its own time, a clear
 * signal marks that earlier signals are done. Some tests replace system calls to follow what the
 * thread holds and how it ends, and the last ones run an owner in another process.
 */
#include "utilities/debuggingandexceptions/DebugConfigUpdater.h"
#include "debuggingandexceptions/UpdaterHost.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/DebugMessageConfiguration.h"
#include "utilities/debuggingandexceptions/DebugMessageManager.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <atomic>
#include <process.h>
#include <stdexcept>
#include <thread>

namespace
{

constexpr DWORD kdwPatience = 60'000;
// Stays below the 20 rounds of LeavesNoHandleBehind, so a leak of one handle a round still goes
// over it.
constexpr int knHandleSlack = 4;
constexpr const wchar_t kszSubPath[] = L"Driver\\Updater";
constexpr const wchar_t kszKey[] = L"SOFTWARE\\Vorla\\Driver\\Updater";
constexpr const wchar_t kszLibrary[] = L"q4utilQN.dll";

// A successful wait also resets an auto-reset event, so each signal can be awaited once.
bool Signalled(HANDLE handle)
{
    return ::WaitForSingleObject(handle, kdwPatience) == WAIT_OBJECT_0;
}

void StoreLogName(const CVString& name)
{
    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, L"LogFileName", RegText(name));
}

// Another process of the driver family changes the configuration and tells the others.
CHILD_ROUTINE(RenameLogAndSignal)
{
    // The name is stored before the signal, or the updater could read the old one. The event is
    // opened, not made, so it has to exist already.
    StoreLogName(arguments[1]);
    const win32::UniqueHandle change(::OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[0]));
    ASSERT_TRUE(change);
    ::SetEvent(change.Get());
}

// Both methods run on the updater's thread, hence the atomic counters. Each counts before it sets
// its event, so whoever has waited for the event sees the new count.
class Callbacks : public DebugMessageHelperInterface
{
public:
    bool ClearLogFile() override
    {
        ++m_nClears;
        return ::SetEvent(m_hCleared.Get());
    }
    bool LogFileNameChanged() override
    {
        ++m_nChanges;
        return ::SetEvent(m_hChanged.Get());
    }

    std::atomic<int> m_nClears = 0;
    std::atomic<int> m_nChanges = 0;
    win32::UniqueHandle m_hCleared{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    win32::UniqueHandle m_hChanged{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

// An empty registry whose configuration names a log file.
struct RegistryWithLog : IsolatedRegistry
{
    RegistryWithLog() { StoreLogName(L"first.log"); }
};

// The order of the members matters: the registry is isolated before the configuration is made, and
// the updater, declared after the configuration and the callbacks that its thread uses, is
// destroyed before them.
class DebugConfigUpdaterTest : public testing::Test
{
protected:
    DebugConfigUpdater& Start()
    {
        m_poUpdater = std::make_unique<DebugConfigUpdater>(m_oConfiguration, m_oCallbacks, m_hStop.Get(),
                                                           m_csChangeName, m_csClearName);
        return *m_poUpdater;
    }
    // As a configuration tool does it: the event is opened by its name, or made if it is missing.
    void Signal(const CVString& name)
    {
        ::SetEvent(m_vhSignals.emplace_back(::CreateEventW(nullptr, FALSE, FALSE, name)).Get());
    }
    // Clearing comes after whatever was signalled before it, so once it is done, that is done too.
    void AwaitEarlierSignals()
    {
        // Read before the signal, so the check below proves that this one signal led to exactly
        // one call.
        const int clears = m_oCallbacks.m_nClears;
        Signal(m_csClearName);
        ASSERT_TRUE(Signalled(m_oCallbacks.m_hCleared.Get()));
        ASSERT_EQ(m_oCallbacks.m_nClears, clears + 1);
    }

    RegistryWithLog m_oRegistry;
    CVString m_csChangeName = UniqueName(L"change");
    CVString m_csClearName = UniqueName(L"clear");
    win32::UniqueHandle m_hStop{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    DebugMessageConfiguration m_oConfiguration{kszSubPath};
    Callbacks m_oCallbacks;
    std::unique_ptr<DebugConfigUpdater> m_poUpdater;
    // Kept open because a named event goes away with its last handle, and a signal that nobody has
    // taken yet would go with it.
    std::vector<win32::UniqueHandle> m_vhSignals;
};

TEST_F(DebugConfigUpdaterTest, ReReadsWhenAnotherProcessSignalsAndCallsBackForANewLogNameOnce)
{
    Start();
    Signal(m_csChangeName);
    AwaitEarlierSignals();
    EXPECT_EQ(m_oCallbacks.m_nChanges, 0);

    RunInChild(RenameLogAndSignal, {.arguments = {m_csChangeName, L"second.log"}});
    ASSERT_TRUE(Signalled(m_oCallbacks.m_hChanged.Get()));
    EXPECT_EQ(m_oConfiguration.GetLogFileName(), L"second.log");

    Signal(m_csChangeName);
    AwaitEarlierSignals();
    EXPECT_EQ(m_oCallbacks.m_nChanges, 1);
}

TEST_F(DebugConfigUpdaterTest, ClearingTheLogReadsNothing)
{
    Start();
    StoreLogName(L"second.log");
    // The marker signal is itself the clearing under test; the new name stays unread in the
    // registry.
    AwaitEarlierSignals();
    EXPECT_EQ(m_oConfiguration.GetLogFileName(), L"first.log");
    EXPECT_EQ(m_oCallbacks.m_nChanges, 0);
}

TEST_F(DebugConfigUpdaterTest, AFailedReReadKeepsTheSettingsAndTheNextSignalWorks)
{
    Start();
    // This value could be read, but with ShowDate gone the whole new reading is dropped, so the
    // width stays 40 and does not become 77.
    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, L"MaxMethodWidth", RegDword(77));
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kszKey, L"ShowDate");
    StoreLogName(L"second.log");
    Signal(m_csChangeName);
    AwaitEarlierSignals();
    EXPECT_EQ(m_oConfiguration.GetMaxMethodWidth(), 40);

    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, L"ShowDate", RegBinary(Hex("01")));
    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, L"ShowTime", {REG_BINARY, {}});
    Signal(m_csChangeName);
    AwaitEarlierSignals();
    EXPECT_FALSE(m_oConfiguration.IsShowTime());

    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, L"ShowTime", RegBinary(Hex("01")));
    Signal(m_csChangeName);
    ASSERT_TRUE(Signalled(m_oCallbacks.m_hChanged.Get()));
    EXPECT_EQ(m_oConfiguration.GetMaxMethodWidth(), 77);
    EXPECT_TRUE(m_oConfiguration.IsShowTime());
    EXPECT_EQ(m_oCallbacks.m_nChanges, 1);
}

TEST_F(DebugConfigUpdaterTest, TheStopHandleEndsTheThreadWithZeroAfterSettingTheExitEvent)
{
    const DebugConfigUpdater& updater = Start();
    ::SetEvent(m_hStop.Get());
    ASSERT_TRUE(Signalled(updater.GetUpdateThreadExitEvent()));
    ASSERT_TRUE(Signalled(updater.GetUpdateThreadHandle()));
    // Starts as a value other than 0, so a failed query cannot look like exit code 0.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(::GetExitCodeThread(updater.GetUpdateThreadHandle(), &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(DebugConfigUpdaterTest, AFailedWaitEndsTheThread)
{
    // Put in place before the thread starts, so its first wait already fails. A thread that went
    // on regardless would loop without ever blocking.
    const auto failing = SWAP_IMPORT(WaitForMultipleObjects, [](DWORD, const HANDLE*, BOOL, DWORD) -> DWORD {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    });
    const DebugConfigUpdater& updater = Start();
    EXPECT_TRUE(Signalled(updater.GetUpdateThreadExitEvent()));
    EXPECT_TRUE(Signalled(updater.GetUpdateThreadHandle()));
}

TEST_F(DebugConfigUpdaterTest, AThreadThatCannotStartLeavesTheExitEventSetAndTheLibraryUnheld)
{
    const auto refused = SWAP_IMPORT(
        _beginthreadex,
        [](void*, unsigned, _beginthreadex_proc_type, void*, unsigned, unsigned*) -> uintptr_t { return 0; });
    std::atomic<HMODULE> taken = nullptr;
    std::atomic<HMODULE> released = nullptr;
    const auto take = SWAP_IMPORT(GetModuleHandleExW, [&](DWORD flags, const wchar_t* name, HMODULE* module) -> BOOL {
        const BOOL found = ::GetModuleHandleExW(flags, name, module);
        // A lookup with this flag adds no reference, so there is nothing to give back and it is
        // not noted.
        if (found && !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
            taken = *module;
        return found;
    });
    const auto release = SWAP_IMPORT(FreeLibrary, [&](HMODULE module) -> BOOL {
        released = module;
        return ::FreeLibrary(module);
    });
    const DebugConfigUpdater& updater = Start();
    EXPECT_EQ(updater.GetUpdateThreadHandle(), nullptr);
    // No thread ran that could set the event, so it must be set already, or a wait for the
    // thread's exit would not end.
    EXPECT_EQ(::WaitForSingleObject(updater.GetUpdateThreadExitEvent(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(taken, ::GetModuleHandleW(kszLibrary));
    EXPECT_EQ(released, taken);
}

// The thread runs library code up to its last instruction, so it keeps the library loaded and lets go of it only in
// the call that ends it.
TEST_F(DebugConfigUpdaterTest, TheThreadHoldsTheLibraryUntilItsVeryEnd)
{
    std::atomic<HMODULE> taken = nullptr;
    std::atomic<HMODULE> released = nullptr;
    std::atomic<DWORD> code = STILL_ACTIVE;
    const auto take = SWAP_IMPORT(GetModuleHandleExW, [&](DWORD flags, const wchar_t* name, HMODULE* module) -> BOOL {
        const BOOL found = ::GetModuleHandleExW(flags, name, module);
        if (found && !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
            taken = *module;
        return found;
    });
    const auto leave = SWAP_IMPORT(FreeLibraryAndExitThread, [&](HMODULE module, DWORD exitCode) {
        // Noted before the real call, which does not return.
        released = module;
        code = exitCode;
        ::FreeLibraryAndExitThread(module, exitCode);
    });
    Start();
    win32::UniqueHandle thread;
    // The duplicate can still be waited on when the updater is gone. That wait matters, as the
    // thread uses the locals above through the replaced calls until it ends.
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), m_poUpdater->GetUpdateThreadHandle(), ::GetCurrentProcess(),
                                  thread.Put(), SYNCHRONIZE, FALSE, 0));
    EXPECT_EQ(taken, ::GetModuleHandleW(kszLibrary));
    m_poUpdater.reset();
    ASSERT_TRUE(Signalled(thread.Get()));
    EXPECT_EQ(released, taken);
    EXPECT_EQ(code, 0u);
}

// The destructor waits for a callback that is running, and no callback starts once it has returned; a callback that
// throws does not end the thread.
TEST_F(DebugConfigUpdaterTest, DestructionWaitsForARunningCallbackAndEndsTheCalls)
{
    struct Blocking : DebugMessageHelperInterface
    {
        bool ClearLogFile() override
        {
            m_dwThread = ::GetCurrentThreadId();
            ::SetEvent(m_hEntered.Get());
            ::WaitForSingleObject(m_hGate.Get(), kdwPatience);
            m_bDestroyedMeanwhile = m_bDestroyed.load();
            ++m_nCalls;
            throw std::runtime_error("callback failed");
        }
        bool LogFileNameChanged() override { return false; }

        std::atomic<DWORD> m_dwThread = 0;
        std::atomic<bool> m_bDestroyed = false;
        std::atomic<bool> m_bDestroyedMeanwhile = false;
        std::atomic<int> m_nCalls = 0;
        win32::UniqueHandle m_hEntered{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
        // Manual reset, so once open it stays open for a later callback too.
        win32::UniqueHandle m_hGate{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    } callbacks;
    // The destructor's first wait opens the gate, so the callback runs on while the destructor waits for it.
    const auto wait = SWAP_IMPORT(WaitForSingleObject, [&](HANDLE handle, DWORD milliseconds) -> DWORD {
        // A wait before the callback has begun, or on the callback's own thread, must not open the
        // gate, or the callback could be over before the destructor waits for it.
        if (callbacks.m_dwThread != 0 && ::GetCurrentThreadId() != callbacks.m_dwThread)
            ::SetEvent(callbacks.m_hGate.Get());
        return ::WaitForSingleObject(handle, milliseconds);
    });
    m_poUpdater =
        std::make_unique<DebugConfigUpdater>(m_oConfiguration, callbacks, m_hStop.Get(), m_csChangeName, m_csClearName);
    win32::UniqueHandle thread;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), m_poUpdater->GetUpdateThreadHandle(), ::GetCurrentProcess(),
                                  thread.Put(), SYNCHRONIZE, FALSE, 0));
    Signal(m_csClearName);
    ASSERT_TRUE(Signalled(callbacks.m_hEntered.Get()));
    std::thread([&] {
        m_poUpdater.reset();
        // Set when the destructor has returned. Had it not waited, the gate would have stayed shut
        // until after this, and the callback would have found the flag set.
        callbacks.m_bDestroyed = true;
    }).join();
    ::SetEvent(callbacks.m_hGate.Get());
    // With the updater gone, this late signal must not lead to a second call.
    Signal(m_csClearName);
    ASSERT_TRUE(Signalled(thread.Get()));
    EXPECT_FALSE(callbacks.m_bDestroyedMeanwhile);
    EXPECT_EQ(callbacks.m_nCalls, 1);
}

// A thread that ends while it holds the work mutex, as one killed at process exit does, leaves it abandoned. The thread
// that takes it next owns it all the same and goes on working.
TEST_F(DebugConfigUpdaterTest, TakesAnAbandonedWorkMutexAndGoesOnCallingBack)
{
    std::atomic<HANDLE> work = nullptr;
    const auto made = SWAP_IMPORT(CreateMutexW, [&](SECURITY_ATTRIBUTES* security, BOOL owned, const wchar_t* name) {
        const HANDLE mutex = ::CreateMutexW(security, owned, name);
        // The work mutex is the one made without a name; named ones are passed over.
        if (!name)
            work = mutex;
        return mutex;
    });
    const DebugConfigUpdater& updater = Start();
    ASSERT_TRUE(work.load());
    AwaitEarlierSignals();
    // Takes the mutex and ends without releasing it, which is what abandons it.
    std::thread([&] { EXPECT_EQ(::WaitForSingleObject(work, 0), WAIT_OBJECT_0); }).join();

    Signal(m_csClearName);
    // Waiting for the exit event as well tells at once if the thread gave up: the result would be
    // index 1 instead of 0, without a full minute's wait.
    const HANDLE ends[] = {m_oCallbacks.m_hCleared.Get(), updater.GetUpdateThreadExitEvent()};
    ASSERT_EQ(::WaitForMultipleObjects(std::size(ends), ends, FALSE, kdwPatience), WAIT_OBJECT_0);
    AwaitEarlierSignals();
}

TEST_F(DebugConfigUpdaterTest, ATakenEventNameLeavesTheOtherSignalsWorking)
{
    // Events and mutexes share one namespace, so while a mutex has this name the event cannot be
    // made.
    const win32::UniqueHandle taken(::CreateMutexW(nullptr, FALSE, m_csChangeName));
    const DebugConfigUpdater& updater = Start();
    EXPECT_EQ(updater.GetDebugConfigChangeHandle(), nullptr);
    AwaitEarlierSignals();
    ::SetEvent(m_hStop.Get());
    EXPECT_TRUE(Signalled(updater.GetUpdateThreadExitEvent()));
}

TEST_F(DebugConfigUpdaterTest, DestroyingItWithoutAStopEndsTheThreadWithoutTheObject)
{
    Start();
    const HANDLE thread = m_poUpdater->GetUpdateThreadHandle();
    win32::UniqueHandle kept;
    ASSERT_TRUE(
        ::DuplicateHandle(::GetCurrentProcess(), thread, ::GetCurrentProcess(), kept.Put(), SYNCHRONIZE, FALSE, 0));
    m_poUpdater.reset();
    EXPECT_TRUE(Signalled(kept.Get()));
    EXPECT_EQ(DebugConfigUpdater::UpdaterThread(nullptr), 0u);
}

TEST_F(DebugConfigUpdaterTest, LeavesNoHandleBehind)
{
    // These rounds come before the count, so that handles opened once and then kept are already in
    // it.
    for (int round = 0; round < 3; ++round)
    {
        Start();
        m_poUpdater.reset();
    }
    const int before = OpenHandleCount();
    for (int round = 0; round < 20; ++round)
    {
        Start();
        // The duplicate allows a wait for the thread's real end; before that, handles the thread
        // still holds could be counted as leaks.
        const win32::UniqueHandle thread = [&] {
            win32::UniqueHandle kept;
            ::DuplicateHandle(::GetCurrentProcess(), m_poUpdater->GetUpdateThreadHandle(), ::GetCurrentProcess(),
                              kept.Put(), SYNCHRONIZE, FALSE, 0);
            return kept;
        }();
        m_poUpdater.reset();
        ASSERT_TRUE(Signalled(thread.Get()));
    }
    // A leak would grow by at least one handle a round; the rig may open or close a few of its own meanwhile.
    EXPECT_LE(OpenHandleCount(), before + knHandleSlack);
}

// ---- A module that owns an updater, in a process of its own

TEST(DebugConfigUpdaterOwner, SurvivesLoadingAndUnloadingWithoutAStop)
{
    // The host has a process of its own, so a crash while a library unloads shows as a nonzero
    // exit code and does not take the test run down.
    EXPECT_EQ(RunUpdaterHost(L"loop", 40), 0u);
}

TEST(DebugConfigUpdaterOwner, LetsTheProcessExitWhileItsThreadIsInACallback)
{
    // At process exit Windows ends the other threads before it detaches the libraries, so the
    // callback is cut off, and waiting for it to finish would never end.
    EXPECT_EQ(RunUpdaterHost(L"exit"), 0u);
}

TEST(DebugConfigUpdaterOwner, WorksWhenTheChangeEventsNameIsTaken)
{
    EXPECT_EQ(RunUpdaterHost(L"taken"), 0u);
}

TEST(DebugConfigUpdaterOwner, StopsThroughTheOwnersHandle)
{
    EXPECT_EQ(RunUpdaterHost(L"stop"), 0u);
}

} // namespace
