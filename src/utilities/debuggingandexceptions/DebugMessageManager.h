#pragma once

#include "utilities/debuggingandexceptions/DebugMessageConfiguration.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"

#include <windows.h>

// The part of the debug-message facility that this library holds: its state counters, its configuration and its
// process-wide lock. The facility itself, which formats and writes the messages, derives from it in the modules that
// use it.
class Q4UTIL_API DebugMessageManager
{
public:
    DebugMessageManager(const DebugMessageManager&) = delete;
    DebugMessageManager& operator=(const DebugMessageManager&) = delete;

    bool IsInitialized() const { return m_nInitializationState == knInitialized; }
    bool IsEnabled() const { return __atomic_load_n(&m_lDisableCount, __ATOMIC_RELAXED) == 0; }
    bool IsMainThread() const { return m_oConfiguration.IsMainThread(); }

    bool AreMessagesEnabledByConfiguration() const { return m_oConfiguration.AreMessagesEnabled(); }
    bool AreVMsgMessagesEnabledByConfiguration() const
    {
        return AreMessagesEnabledByConfiguration() || m_oConfiguration.AreVMsgMessagesEnabled();
    }
    bool IsPerformanceMeasurementEnabledByConfiguration() const
    {
        return AreVMsgMessagesEnabledByConfiguration() || m_oConfiguration.IsPerformanceMeasurementEnabled();
    }
    bool IsShowFileName() const { return m_oConfiguration.IsShowFileName(); }
    bool IsShowMethod() const { return m_oConfiguration.IsShowMethod(); }

    DebugMessageConfiguration& GetDebugMessageConfiguration() { return m_oConfiguration; }

    // On the main thread only; elsewhere nothing happens.
    void IncrementDisableCount() { IncrementOnMainThread(m_lDisableCount); }
    void IncrementIndentLevel() { IncrementOnMainThread(m_lIndentLevel); }
    void IncrementTimingLevel() { IncrementOnMainThread(m_lTimingLevel); }

    // The facility's process-wide lock; it also guards the first fill of the category table.
    static volatile StaticLibCriticalResource& GetCriticalResourceRef() { return m_scDebugMessageFacilityResource; }

protected:
    static constexpr long knInitialized = 1;

    // The configuration of HKEY_LOCAL_MACHINE\SOFTWARE\Vorla\<sub-path>, with the calling thread as the main thread.
    explicit DebugMessageManager(const CVString& subPath) : m_oConfiguration(subPath) {}
    ~DebugMessageManager() = default;

    void IncrementOnMainThread(volatile long& counter)
    {
        if (IsMainThread())
            ::InterlockedIncrement(&counter);
    }

    long m_nInitializationState = 0;
    volatile long m_lDisableCount = 0;
    volatile long m_lIndentLevel = 0;
    volatile long m_lTimingLevel = 0;
    DebugMessageConfiguration m_oConfiguration;

    static StaticLibCriticalResource m_scDebugMessageFacilityResource;
};

// What the debug-message facility does when the updater thread tells it of a change. Both are called on the updater
// thread; what they answer is not used.
class Q4UTIL_API DebugMessageHelperInterface
{
public:
    virtual ~DebugMessageHelperInterface() = default;
    virtual bool ClearLogFile() = 0;
    // The new name is the configuration's GetLogFileName.
    virtual bool LogFileNameChanged() = 0;
};
