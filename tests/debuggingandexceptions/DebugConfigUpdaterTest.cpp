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

namespace
{

constexpr DWORD kdwPatience = 60'000;
constexpr int knHandleSlack = 4;
constexpr const wchar_t kszSubPath[] = L"Driver\\Updater";
constexpr const wchar_t kszKey[] = L"SOFTWARE\\Vorla\\Driver\\Updater";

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
    StoreLogName(arguments[1]);
    const win32::UniqueHandle change(::OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[0]));
    ASSERT_TRUE(change);
    ::SetEvent(change.Get());
}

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
    AwaitEarlierSignals();
    EXPECT_EQ(m_oConfiguration.GetLogFileName(), L"first.log");
    EXPECT_EQ(m_oCallbacks.m_nChanges, 0);
}

TEST_F(DebugConfigUpdaterTest, AFailedReReadKeepsTheSettingsAndTheNextSignalWorks)
{
    Start();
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
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(::GetExitCodeThread(updater.GetUpdateThreadHandle(), &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(DebugConfigUpdaterTest, AFailedWaitEndsTheThread)
{
    const auto failing = SWAP_IMPORT(WaitForMultipleObjects, [](DWORD, const HANDLE*, BOOL, DWORD) -> DWORD {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    });
    const DebugConfigUpdater& updater = Start();
    EXPECT_TRUE(Signalled(updater.GetUpdateThreadExitEvent()));
    EXPECT_TRUE(Signalled(updater.GetUpdateThreadHandle()));
}

TEST_F(DebugConfigUpdaterTest, AThreadThatCannotStartLeavesTheExitEventSet)
{
    const auto refused = SWAP_IMPORT(
        _beginthreadex,
        [](void*, unsigned, _beginthreadex_proc_type, void*, unsigned, unsigned*) -> uintptr_t { return 0; });
    const DebugConfigUpdater& updater = Start();
    EXPECT_EQ(updater.GetUpdateThreadHandle(), nullptr);
    EXPECT_EQ(::WaitForSingleObject(updater.GetUpdateThreadExitEvent(), 0), WAIT_OBJECT_0);
}

TEST_F(DebugConfigUpdaterTest, ATakenEventNameLeavesTheOtherSignalsWorking)
{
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
    for (int round = 0; round < 3; ++round)
    {
        Start();
        m_poUpdater.reset();
    }
    const int before = OpenHandleCount();
    for (int round = 0; round < 20; ++round)
    {
        Start();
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
    EXPECT_EQ(RunUpdaterHost(L"loop", 40), 0u);
}

TEST(DebugConfigUpdaterOwner, LetsTheProcessExitWhileItsThreadIsInACallback)
{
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
