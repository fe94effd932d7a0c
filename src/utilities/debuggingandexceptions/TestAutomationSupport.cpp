#include "utilities/debuggingandexceptions/TestAutomationSupport.h"

#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "environment/system/Application.h"

namespace
{

constexpr const wchar_t kszComponent[] = L"PrinterDriver";
constexpr const wchar_t kszSwitchKey[] = L"UserPreferenceVerticalFeature";
constexpr const wchar_t kszSwitchValue[] = L"Automation";
constexpr const wchar_t kszBuildTypesKey[] = L"UserPreferenceVerticalFeature\\BuildTypes";
constexpr const wchar_t kszBuildType[] = L"FREE";
constexpr const wchar_t kszPerformanceKey[] = L"UserPreferenceVerticalFeature\\PerformanceData";
constexpr const wchar_t kszOpenedTickCount[] = L"DriverUIOpenedTickCount";
constexpr const wchar_t kszOwningProcess[] = L"DriverUIOwningProcess";
constexpr const wchar_t kszWindowCaption[] = L"DriverUIWindowCaption";
constexpr const wchar_t kszClosedTickCount[] = L"DriverUIClosedTickCount";
constexpr const wchar_t kszUnknown[] = L"null";

constinit TestApplicationCleanup s_oTestApplicationCleanup;

User AutomationUser()
{
    return User(HKEY_CURRENT_USER, kszComponent);
}

CVString OrUnknown(const CVString& text)
{
    return text.IsEmpty() ? CVString(kszUnknown) : text;
}

} // namespace

bool TestAutomationSupport::m_sfIsTestAutomationEnabled = false;

bool TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver()
{
    return IsEnabledWhenInitializingDriver();
}

bool TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi()
{
    return IsEnabledWhenClosingUi();
}

bool TestAutomationSupport::IsEnabledWhenInitializingDriver()
{
    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    try
    {
        const bool enabled = AutomationUser().GetUserDataLongFromRegistry(kszSwitchKey, kszSwitchValue, 0, true) != 0;
        if (enabled)
            m_sfIsTestAutomationEnabled = true;
        return enabled;
    }
    catch (...)
    {
        return false;
    }
}

bool TestAutomationSupport::IsEnabledWhenClosingUi()
{
    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    return m_sfIsTestAutomationEnabled;
}

bool TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(HANDLE printer)
{
    if (!printer)
        return false;
    try
    {
        CVString name;
        if (!Printer().GetPrinterName(printer, name) || name.IsEmpty())
            return false;
        return RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(name);
    }
    catch (...)
    {
        return false;
    }
}

bool TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(const CVString& printerName)
{
    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    if (!IsEnabledWhenInitializingDriver())
        return false;
    try
    {
        AutomationUser().StoreUserDataStringInRegistry(kszBuildTypesKey, printerName, false, kszBuildType, true);
    }
    catch (...)
    {
        // Only whether the switch was on is answered.
    }
    return true;
}

bool TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(HWND window)
{
    const DWORD ticks = ::GetTickCount();
    CVString process;
    CVString caption;
    try
    {
        process = OrUnknown(Application().GetCallingApplicationFilenameWithoutExtension());
        if (window)
            caption.GetWindowTextW(window);
        caption = OrUnknown(caption);
    }
    catch (...)
    {
        process = OrUnknown(process);
        caption = OrUnknown(caption);
    }

    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    if (!IsEnabledWhenInitializingDriver())
        return false;
    try
    {
        const User user = AutomationUser();
        user.StoreUserDataLongInRegistry(kszPerformanceKey, kszOpenedTickCount, false, static_cast<long>(ticks), true);
        user.StoreUserDataStringInRegistry(kszPerformanceKey, kszOwningProcess, false, process, true);
        user.StoreUserDataStringInRegistry(kszPerformanceKey, kszWindowCaption, false, caption, true);
    }
    catch (...)
    {
        // Only whether the switch was on is answered.
    }
    return true;
}

bool TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled()
{
    const DWORD ticks = ::GetTickCount();
    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    if (!IsEnabledWhenClosingUi())
        return false;
    try
    {
        AutomationUser().StoreUserDataLongInRegistry(kszPerformanceKey, kszClosedTickCount, false,
                                                     static_cast<long>(ticks), true);
    }
    catch (...)
    {
        // Only whether the switch was on is answered.
    }
    return true;
}

void TestAutomationSupport::RecordTickCountAtUnload() noexcept
{
    const DWORD ticks = ::GetTickCount();
    const OwnedStaticLibCriticalResource lock(m_soTestAutomationCriticalResource);
    if (!m_sfIsTestAutomationEnabled)
        return;
    try
    {
        // The registry is called directly: a failure raised by the library would build per-thread storage from
        // memory pools that are gone by now.
        const CVString path = AutomationUser().BuildRegistryPath(kszPerformanceKey, true, false);
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                              &key, nullptr) != ERROR_SUCCESS)
            return;
        ::RegSetValueExW(key, kszClosedTickCount, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ticks), sizeof(ticks));
        ::RegCloseKey(key);
    }
    catch (...)
    {
        // Nothing may leave a static destructor.
    }
}

TestApplicationCleanup& GetTestApplicationCleanup()
{
    return s_oTestApplicationCleanup;
}
