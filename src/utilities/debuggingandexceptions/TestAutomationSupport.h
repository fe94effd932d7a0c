#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <concepts>
#include <windows.h>

// Facts that automated test runs read, recorded below the current user's versioned driver area while the test switch
// "UserPreferenceVerticalFeature\Automation" is not 0. Once the switch has been seen on, it stays on for the process.
// Every operation is serialised and answers whether the switch was on; registry failures are not reported.
class Q4UTIL_API TestAutomationSupport
{
public:
    static bool IsTestAutomationEnabledWhenInitializingDriver();
    static bool IsTestAutomationEnabledWhenClosingUi();

    // "FREE" as the value named after the printer under "...\BuildTypes". False for a null handle or a printer
    // without a name, without reading the switch.
    static bool RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(HANDLE printer);
    static bool RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(const CVString& printerName);
    // A name in a buffer of wchar_t, which would otherwise convert to a printer's handle; a null pointer constant still
    // does.
    template <std::same_as<wchar_t> Char>
    static bool RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(Char* printerName)
    {
        return RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(CVString(printerName));
    }
    // Under "...\PerformanceData": the tick count, the calling application and the window's caption ("null" for
    // what is unknown).
    static bool RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(HWND window);
    // "DriverUIClosedTickCount", when the switch has been seen on in this process.
    static bool RecordTickCountForClosedDriverUiIfAutomationEnabled();

    // The same at unload, after the memory pools are gone: it loads no module, needs no per-thread storage and
    // lets nothing escape.
    static void RecordTickCountAtUnload() noexcept;

private:
    static bool IsEnabledWhenInitializingDriver();
    static bool IsEnabledWhenClosingUi();

    static bool m_sfIsTestAutomationEnabled;
    // Built before the memory pool manager and destroyed after it, so that the unload record can still take it.
    static StaticLibCriticalResource m_soTestAutomationCriticalResource;
};

// Whether the process is a test application; set by the application itself.
class Q4UTIL_API TestApplicationCleanup
{
public:
    constexpr TestApplicationCleanup() = default;

    void SetIsTestApplication(bool isTestApplication) { m_bIsTestApplication = isTestApplication; }
    bool IsTestApplication() const { return m_bIsTestApplication; }

private:
    bool m_bIsTestApplication = false;
};

// The one instance of the process.
Q4UTIL_API TestApplicationCleanup& GetTestApplicationCleanup();
