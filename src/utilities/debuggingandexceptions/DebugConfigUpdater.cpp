#include "utilities/debuggingandexceptions/DebugConfigUpdater.h"

#include "utilities/debuggingandexceptions/DebugMessageCategories.h"
#include "utilities/debuggingandexceptions/DebugMessageManager.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <process.h>

// What the thread and the object share. The thread may outlive the object, and the object the thread (which process
// exit may kill at any point), so the last of the two to let go frees it, with the handles that the thread waits on.
struct DebugConfigUpdater::Shared
{
    volatile long m_lReferences = 1;
    // Held by the thread while it re-reads or calls back, and by the destructor while it stops the thread. A kernel
    // mutex, because a thread killed at process exit leaves it abandoned instead of held for ever.
    win32::UniqueHandle m_hWork;
    win32::UniqueHandle m_hQuit;
    win32::UniqueHandle m_hChange;
    win32::UniqueHandle m_hClearLog;
    win32::UniqueHandle m_hExit;
    win32::UniqueHandle m_hStop; // a duplicate of the owner's handle
    bool m_bStopped = false;     // under m_hWork
    DebugMessageConfiguration* m_poConfiguration = nullptr;
    DebugMessageHelperInterface* m_poCallbacks = nullptr;
    HMODULE m_hModule = nullptr;

    static void Release(Shared* shared)
    {
        if (::InterlockedDecrement(&shared->m_lReferences) == 0)
            delete shared;
    }
};

namespace
{

// Any address inside this library names it to GetModuleHandleExW.
const bool s_bModuleAnchor = true;

using Shared = DebugConfigUpdater::Shared;

// Abandoned counts as obtained: the thread that held it is gone.
bool TakeWork(const Shared& shared)
{
    const DWORD result = ::WaitForSingleObject(shared.m_hWork.Get(), INFINITE);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// Runs one piece of work under the work mutex, unless the object has been destroyed. False when the thread must end.
template <class Work>
bool DoWork(Shared& shared, Work work)
{
    if (!TakeWork(shared))
        return false;
    const bool stopped = shared.m_bStopped;
    if (!stopped)
    {
        try
        {
            work();
        }
        catch (...)
        {
            // A failed re-read keeps the settings that were read before; the next signal tries again.
        }
    }
    ::ReleaseMutex(shared.m_hWork.Get());
    return !stopped;
}

void WaitForSignals(Shared& shared)
{
    DebugMessageConfiguration& configuration = *shared.m_poConfiguration;
    DebugMessageHelperInterface& callbacks = *shared.m_poCallbacks;
    CVString logFileName;
    if (!DoWork(shared, [&] { logFileName = configuration.GetLogFileName(); }))
        return;

    HANDLE handles[4]{};
    DWORD count = 0;
    for (const win32::UniqueHandle* handle : {&shared.m_hQuit, &shared.m_hChange, &shared.m_hClearLog, &shared.m_hStop})
    {
        if (*handle)
            handles[count++] = handle->Get();
    }
    for (;;)
    {
        const DWORD result = ::WaitForMultipleObjects(count, handles, FALSE, INFINITE);
        if (result >= WAIT_OBJECT_0 + count)
            return;
        const HANDLE signalled = handles[result - WAIT_OBJECT_0];
        if (signalled == shared.m_hQuit.Get() || signalled == shared.m_hStop.Get())
            return;
        const auto reread = [&] {
            configuration.GetLatestConfigurationInformation(true);
            const CVString name = configuration.GetLogFileName();
            if (name == logFileName)
                return;
            logFileName = name;
            callbacks.LogFileNameChanged();
        };
        const auto clearLog = [&] { callbacks.ClearLogFile(); };
        const bool going = signalled == shared.m_hChange.Get() ? DoWork(shared, reread) : DoWork(shared, clearLog);
        if (!going)
            return;
    }
}

HANDLE DuplicateOf(HANDLE handle)
{
    HANDLE duplicate = nullptr;
    if (!handle || !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &duplicate, 0, FALSE,
                                      DUPLICATE_SAME_ACCESS))
        return nullptr;
    return duplicate;
}

} // namespace

DebugConfigUpdater::DebugConfigUpdater(DebugMessageConfiguration& configuration, DebugMessageHelperInterface& callbacks,
                                       HANDLE stop, const wchar_t* changeEventName, const wchar_t* clearLogEventName)
    : m_hStop(stop), m_oConfiguration(configuration), m_oCallbacks(callbacks)
{
    try
    {
        // The re-read looks categories up. Filled now, the table never makes the thread wait for the facility lock,
        // which the owner may hold while it destroys this object.
        DebugMessageCategoryHelper::GetCategoryString(0);

        auto shared = std::make_unique<Shared>();
        shared->m_hExit.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        shared->m_hChange.Reset(::CreateEventW(nullptr, FALSE, FALSE, changeEventName));
        shared->m_hClearLog.Reset(::CreateEventW(nullptr, FALSE, FALSE, clearLogEventName));
        shared->m_hQuit.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        shared->m_hWork.Reset(::CreateMutexW(nullptr, FALSE, nullptr));
        shared->m_hStop.Reset(DuplicateOf(stop));
        shared->m_poConfiguration = &configuration;
        shared->m_poCallbacks = &callbacks;
        m_hExitEvent = shared->m_hExit.Get();
        m_hChangeEvent = shared->m_hChange.Get();
        m_hClearLogEvent = shared->m_hClearLog.Get();
        m_poShared = shared.release();
    }
    catch (...)
    {
        return;
    }

    const bool controllable = m_poShared->m_hQuit && m_poShared->m_hWork;
    if (controllable &&
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&s_bModuleAnchor),
                             &m_poShared->m_hModule))
    {
        ::InterlockedIncrement(&m_poShared->m_lReferences);
        m_hThread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, UpdaterThread, m_poShared, 0, nullptr));
        if (m_hThread)
            return;
        ::InterlockedDecrement(&m_poShared->m_lReferences);
        ::FreeLibrary(m_poShared->m_hModule);
    }
    if (m_hExitEvent)
        ::SetEvent(m_hExitEvent);
}

DebugConfigUpdater::~DebugConfigUpdater()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (!m_poShared)
        return;
    if (m_poShared->m_hWork)
    {
        const bool taken = TakeWork(*m_poShared);
        m_poShared->m_bStopped = true;
        ::SetEvent(m_poShared->m_hQuit.Get());
        if (taken)
            ::ReleaseMutex(m_poShared->m_hWork.Get());
    }
    Shared::Release(m_poShared);
}

unsigned __stdcall DebugConfigUpdater::UpdaterThread(void* shared)
{
    if (!shared)
        return 0;
    auto* state = static_cast<Shared*>(shared);
    WaitForSignals(*state);
    ::SetEvent(state->m_hExit.Get());
    const HMODULE module = state->m_hModule;
    Shared::Release(state);
    // The library may be unloaded as soon as the reference goes, so no code of it may run afterwards.
    ::FreeLibraryAndExitThread(module, 0);
    return 0;
}
