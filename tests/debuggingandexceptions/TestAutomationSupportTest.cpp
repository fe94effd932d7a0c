#include "support/Test.h"
#include "debuggingandexceptions/UpdaterHost.h"
#include "support/ChildProcess.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/TestDialog.h"
#include "support/TestPrinter.h"
#include "utilities/debuggingandexceptions/TestAutomationSupport.h"

namespace
{

constexpr const wchar_t kszFeatureKey[] = L"Software\\Vorla\\PrinterDriver\\V5.0\\UserPreferenceVerticalFeature";
constexpr const wchar_t kszPerformanceKey[] =
    L"Software\\Vorla\\PrinterDriver\\V5.0\\UserPreferenceVerticalFeature\\PerformanceData";
constexpr const wchar_t kszBuildTypesKey[] =
    L"Software\\Vorla\\PrinterDriver\\V5.0\\UserPreferenceVerticalFeature\\BuildTypes";

// Once the library has seen the switch on, it records the closing of the user interface when it unloads, at the
// process's end. So a test that turns it on runs again in a child, which the isolated registry of its parent outlives.
void SwitchOn(DWORD value = 1)
{
    WriteRegistry(HKEY_CURRENT_USER, kszFeatureKey, L"Automation", RegDword(value));
}

std::optional<RawValue> Performance(const wchar_t* name)
{
    return ReadRegistry(HKEY_CURRENT_USER, kszPerformanceKey, name);
}

TEST(TestAutomationSupport, RecordsNothingWhileTheSwitchIsOff)
{
    const IsolatedRegistry registry;
    SwitchOn(0);
    EXPECT_FALSE(TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver());
    EXPECT_FALSE(TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(L"P"));
    EXPECT_FALSE(TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(nullptr));
    EXPECT_FALSE(TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled());
    EXPECT_FALSE(TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kszPerformanceKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kszBuildTypesKey));
}

TEST(TestAutomationSupport, RecordsTheOpeningOfTheUserInterface)
{
    const IsolatedRegistry registry;
    if (RerunInChild())
        return;
    SwitchOn(2);
    const DWORD before = ::GetTickCount();
    const TestDialog dialog;
    ::SetWindowTextW(dialog, L"Printing Preferences");
    EXPECT_TRUE(TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(dialog));
    const DWORD after = ::GetTickCount();
    const auto opened = Performance(L"DriverUIOpenedTickCount");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_GE(opened->bytes.getAsLongValue() - static_cast<long>(before), 0);
    EXPECT_GE(static_cast<long>(after) - opened->bytes.getAsLongValue(), 0);
    EXPECT_EQ(Performance(L"DriverUIOwningProcess"), RegText(L"debuggingandexceptions_tests"));
    EXPECT_EQ(Performance(L"DriverUIWindowCaption"), RegText(L"Printing Preferences"));

    EXPECT_TRUE(TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(nullptr));
    EXPECT_EQ(Performance(L"DriverUIWindowCaption"), RegText(L"null"));
}

TEST(TestAutomationSupport, RecordsTheClosingOnceTheSwitchWasSeenOn)
{
    const IsolatedRegistry registry;
    if (RerunInChild())
        return;
    EXPECT_FALSE(TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled());
    SwitchOn();
    // The closing alone does not read the switch.
    EXPECT_FALSE(TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled());
    EXPECT_TRUE(TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver());
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kszFeatureKey, L"Automation");
    EXPECT_TRUE(TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi());
    EXPECT_TRUE(TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled());
    EXPECT_EQ(Performance(L"DriverUIClosedTickCount")->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_FALSE(TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver());
}

TEST(TestAutomationSupport, RecordsThePrintersBuildType)
{
    const IsolatedRegistry registry;
    if (RerunInChild())
        return;
    const TestPrinter printer;
    EXPECT_FALSE(
        TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(printer.Handle()));
    SwitchOn();
    EXPECT_FALSE(TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(HANDLE{}));
    EXPECT_TRUE(TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(printer.Handle()));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszBuildTypesKey, printer.Name()), RegText(L"FREE"));

    // A name in a buffer is a name, though it would convert to a handle.
    wchar_t name[] = L"Buffered";
    EXPECT_TRUE(TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(name));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszBuildTypesKey, L"Buffered"), RegText(L"FREE"));
}

TEST(TestApplicationCleanup, IsOneFlagOfTheProcess)
{
    TestApplicationCleanup& cleanup = GetTestApplicationCleanup();
    EXPECT_EQ(&cleanup, &GetTestApplicationCleanup());
    EXPECT_FALSE(cleanup.IsTestApplication());
    cleanup.SetIsTestApplication(true);
    EXPECT_TRUE(GetTestApplicationCleanup().IsTestApplication());
}

TEST(TestAutomationSupport, UnloadingAndLeavingTheProcessBothRecordTheClosing)
{
    for (const wchar_t* mode : {L"automation-unload", L"automation-exit"})
    {
        const IsolatedRegistry registry;
        SwitchOn();
        EXPECT_EQ(RunUpdaterHost(mode), 0u) << mode;
        const auto closed = Performance(L"DriverUIClosedTickCount");
        ASSERT_TRUE(closed) << mode;
        EXPECT_EQ(closed->type, static_cast<DWORD>(REG_DWORD));
    }
}

} // namespace
