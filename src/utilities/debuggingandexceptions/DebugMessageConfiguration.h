#pragma once

#include "utilities/debuggingandexceptions/DebugMessageCategories.h"
#include "utilities/debuggingandexceptions/RegistryMultiValueOperations.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <deque>
#include <memory>
#include <vector>
#include <windows.h>

class RegistryKey;

// The registry values of the debug-message configuration, in the order in which they are bound, queried and written:
// kind, member, value name, default. A Bool is one byte of REG_BINARY, a Long a REG_DWORD, a Long64 a REG_QWORD and a
// String a REG_SZ. The two Level0 values are the level-0 entries of the per-level tables. Stored keys depend on the
// names and the order.
// clang-format off
#define Q4UTIL_DEBUG_CONFIGURATION_VALUES(VALUE, LEVEL0) \
    VALUE(Long64, m_llPerfSessionStartTime64, L"PerfSessionStartTime64", 0) \
    VALUE(Long64, m_llPerfSessionStartTimeBeforeUtilitiesDll64, L"PerfSessionStartTimeBeforeUtilitiesDll64", 0) \
    VALUE(Long64, m_llPerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64, L"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", 0) \
    LEVEL0(m_dqllLastOperationTimes, L"PerfLastOperationTime64") \
    LEVEL0(m_dqllAccountedForTimes, L"PerfAccountedForTime64") \
    VALUE(Bool, m_bMessagesEnabled, L"MessagesEnabled", false) \
    VALUE(Bool, m_bVMsgMessagesEnabled, L"VMsgMessagesEnabled", false) \
    VALUE(Bool, m_bPerfMeasureEnabled, L"PerfMeasureEnabled", false) \
    VALUE(Bool, m_bPerfShowVTimingOutput, L"PerfShowVTimingOutput", true) \
    VALUE(Bool, m_bPerfShowReport, L"PerfShowReport", false) \
    VALUE(Bool, m_bPerfWriteReportToFile, L"PerfWriteReportToFile", false) \
    VALUE(String, m_csPerfReportFileName, L"PerfReportFileName", L"") \
    VALUE(Long, m_lPerfMaxLevelInOutput, L"PerfMaxLevelInOutput", 255) \
    VALUE(Long, m_lPerfMinMicroSecondsToDisplayInOutput, L"PerfMinMicroSecondsToDisplayInOutput", 5000) \
    VALUE(Long, m_lPerfMaxMicroSecondsToOmitFromOutput, L"PerfMaxMicroSecondsToOmitFromOutput", 50000) \
    VALUE(Long, m_lPerfMaxLevelInReport, L"PerfMaxLevelInReport", 255) \
    VALUE(Long, m_lPerfMinMicroSecondsToDisplayInReport, L"PerfMinMicroSecondsToDisplayInReport", 5000) \
    VALUE(Long, m_lPerfMaxMicroSecondsToOmitFromReport, L"PerfMaxMicroSecondsToOmitFromReport", 50000) \
    VALUE(Bool, m_bPerfShowDurationOfZero, L"PerfShowDurationOfZero", true) \
    VALUE(Long, m_lPerfSessionTimeOut, L"PerfSessionTimeOut", 2000) \
    VALUE(Long, m_lPerfGapSinceLastOpWithoutWarning, L"PerfGapSinceLastOpWithoutWarning", 50) \
    VALUE(Long, m_lPerfUnaccountedForTimeInSubLevelWithoutWarning, L"PerfUnaccountedForTimeInSubLevelWithoutWarning", 200) \
    VALUE(Bool, m_bPerfShowStartScopeMsg, L"PerfShowStartScopeMsg", false) \
    VALUE(Bool, m_bPerfIndentMsgsByLevel, L"PerfIndentMsgsByLevel", true) \
    VALUE(Bool, m_bDataModelInitMessagesEnabled, L"DataModelInitMessagesEnabled", true) \
    VALUE(Bool, m_bTracingEnabled, L"TracingEnabled", true) \
    VALUE(Bool, m_bShowMsgBoxOnThrow, L"ShowMsgBoxOnThrow", true) \
    VALUE(Bool, m_bMaintainSIDWCDescription, L"MaintainSIDWCDescription", true) \
    VALUE(Bool, m_bAlwaysReadConfig, L"AlwaysReadConfig", false) \
    VALUE(Long, m_lSeverityLevelFilter, L"SeverityLevelFilter", 4) \
    VALUE(Long, m_lWhichOutputOrder, L"WhichOutputOrder", 0) \
    VALUE(Long, m_lMaxMessageWidth, L"MaxMessageWidth", 0) \
    VALUE(Bool, m_bShowFileName, L"ShowFileName", false) \
    VALUE(Long, m_lMinFilenameWidth, L"MinFilenameWidth", 24) \
    VALUE(Long, m_lMaxFilenameWidth, L"MaxFilenameWidth", 24) \
    VALUE(Bool, m_bShowLineNumber, L"ShowLineNumber", false) \
    VALUE(Bool, m_bShowMethod, L"ShowMethod", false) \
    VALUE(Long, m_lMinMethodWidth, L"MinMethodWidth", 40) \
    VALUE(Long, m_lMaxMethodWidth, L"MaxMethodWidth", 40) \
    VALUE(Bool, m_bShowDate, L"ShowDate", false) \
    VALUE(Bool, m_bShowTime, L"ShowTime", false) \
    VALUE(Bool, m_bTimeWithHundredthsOfSecond, L"TimeWithHundredthsOfSecond", false) \
    VALUE(Bool, m_bShowProcessId, L"ShowProcessId", false) \
    VALUE(Bool, m_bShowProcessName, L"ShowProcessName", false) \
    VALUE(Bool, m_bShowModule, L"ShowModule", false) \
    VALUE(Bool, m_bShowCategories, L"ShowCategories", false) \
    VALUE(Bool, m_bBeepOnError, L"BeepOnError", false) \
    VALUE(Bool, m_bHighLightErrors, L"HighLightErrors", false) \
    VALUE(Bool, m_bUseOutputDebugString, L"UseOutputDebugString", false) \
    VALUE(Bool, m_bUseLogFile, L"UseLogFile", false) \
    VALUE(String, m_csLogFileName, L"LogFileName", L"") \
    VALUE(Bool, m_bUseMessageBox, L"UseMessageBox", false) \
    VALUE(Bool, m_bUseVDebugPad, L"UseVDebugPad", false) \
    VALUE(Bool, m_bAllCategoriesRequired, L"AllCategoriesRequired", false) \
    VALUE(String, m_csIncludedMsgCategories, L"IncludedMsgCategories", L"") \
    VALUE(String, m_csExcludedMsgCategories, L"ExcludedMsgCategories", L"") \
    VALUE(Bool, m_bShowContext, L"ShowContext", false) \
    VALUE(Bool, m_bShowComputerName, L"ShowComputerName", false) \
    VALUE(Bool, m_bCapValEnableValidation, L"CapValEnableValidation", true) \
    VALUE(Bool, m_bCapValShowMessageBox, L"CapValShowMessageBox", false) \
    VALUE(Bool, m_bCapValIncludeReportInMessageBox, L"CapValIncludeReportInMessageBox", true) \
    VALUE(Bool, m_bCapValPrinterInLogFileName, L"CapValPrinterInLogFileName", true) \
    VALUE(Bool, m_bCapValAllowLogFileOverwrite, L"CapValAllowLogFileOverwrite", true) \
    VALUE(Bool, m_bCapValWriteReportToLogFile, L"CapValWriteReportToLogFile", false) \
    VALUE(String, m_csCapValReportLogFileName, L"CapValReportLogFileName", L"") \
    VALUE(Bool, m_bCapValDefWriteReportToLogFile, L"CapValDefWriteReportToLogFile", false) \
    VALUE(String, m_csCapValDefReportLogFileName, L"CapValDefReportLogFileName", L"") \
    VALUE(Bool, m_bReportPossibleConstraintProblems, L"ReportPossibleConstraintProblems", false)
// clang-format on

// The settings that the driver family's debug-message facility shares, mirrored in the registry values above under
// HKEY_LOCAL_MACHINE\SOFTWARE\Vorla\<sub-path>. Values that the key lacks are added from the defaults by any process
// that may write the key.
//
// Any thread may read and set the settings while the updater thread re-reads them: one lock of the object's own
// keeps every text and every value whole. The per-level tables change only on the main thread. Setters change only
// the object; SaveConfigurationInformation writes.
class Q4UTIL_API DebugMessageConfiguration
{
public:
    // Never throws: a failure is shown to the user and leaves what was gathered so far.
    explicit DebugMessageConfiguration(const CVString& subPath);
    DebugMessageConfiguration(const DebugMessageConfiguration&) = delete;
    DebugMessageConfiguration& operator=(const DebugMessageConfiguration&) = delete;
    // Writes nothing.
    ~DebugMessageConfiguration();

    // Re-reads all values with one query, then recomputes the allowed categories, also when the query throws. False
    // without a read key or when the query fails; a failure throws ExceptionRegistryRequest when asked. A value of
    // the right type with too few bytes throws ExceptionNotEnoughBytesForDesiredDataType; the values bound after it
    // keep what they had.
    bool GetLatestConfigurationInformation(bool throwOnFailure);
    // Writes every value, in table order. Nothing without a write key. Throws ExceptionRegistryRequest.
    void SaveConfigurationInformation();

    // Empty once the write key was obtained; otherwise why it was not ("Not initialized" before the first try).
    CVString GetWriteKeyStatusText() const;

    DWORD GetMainThreadId() const;
    void SetMainThreadId(DWORD threadId);
    bool IsMainThread() const;

    // (included names) AND NOT (excluded names), as of the last re-read; all bits before the first.
    DebugMessageCategories GetAllowedMessageCategories() const;

    // ---- Per-level performance bookkeeping. Level -1 stands for the deepest level there is.

    // On the main thread and for level 0 or more: the tables end at that level, whose time is set, whose accounted
    // time grows, and whose warned flag is cleared.
    void SetLastOperationTimeAndAccountedForTime(long long time, long long accountedFor, long level);
    // 0, with alreadyWarned unchanged, for a level that does not exist.
    long long GetTimeOfLastOperationAtLevel(bool& alreadyWarned, int level) const;
    void SetAlreadyWarnedForTickCountOfLastOperationAtLevel(int level);
    // The accounted-for time of the level below; false when there is none.
    bool GetMeasuredTimeAtLowerLevels(long level, long long& out) const;

    // Clears the new-session flag and counter, unless a debugger is attached.
    void DebugDisplayMsgIfNewPerformanceSession();

    long long GetDriverSessionStartTimeBeforeUtilitiesDllAs64BitSYSTEMTIME() const;

    bool AreMessagesEnabled() const;
    void SetMessagesEnabled(bool value);
    bool AreVMsgMessagesEnabled() const;
    void SetVMsgMessagesEnabled(bool value);
    bool IsPerformanceMeasurementEnabled() const;
    void SetPerformanceMeasurementEnabled(bool value);
    bool IsShowPerformanceVTimingOutput() const;
    void SetShowPerformanceVTimingOutput(bool value);
    bool IsShowPerformanceReport() const;
    void SetShowPerformanceReport(bool value);
    bool IsWritePerformanceReportToFile() const;
    void SetWritePerformanceReportToFile(bool value);
    CVString GetPerformanceReportFileName() const;
    void SetPerformanceReportFileName(const CVString& value);
    unsigned long GetMaxLevelInPerformanceOutput() const;
    void SetMaxLevelInPerformanceOutput(unsigned long value);
    unsigned long GetMinimumTimeToDisplayInPerformanceOutput() const;
    void SetMinimumTimeToDisplayInPerformanceOutput(unsigned long value);
    unsigned long GetMaximumTimeToOmitFromPerformanceOutput() const;
    void SetMaximumTimeToOmitFromPerformanceOutput(unsigned long value);
    unsigned long GetMaxLevelInPerformanceReport() const;
    void SetMaxLevelInPerformanceReport(unsigned long value);
    unsigned long GetMinimumTimeToDisplayInPerformanceReport() const;
    void SetMinimumTimeToDisplayInPerformanceReport(unsigned long value);
    unsigned long GetMaximumTimeToOmitFromPerformanceReport() const;
    void SetMaximumTimeToOmitFromPerformanceReport(unsigned long value);
    bool IsShowPerformanceDurationsOfZero() const;
    void SetShowPerformanceDurationsOfZero(bool value);
    unsigned long GetPerfDriverSessionTimeoutMilliseconds() const;
    void SetPerfDriverSessionTimeout(unsigned long value);
    unsigned long GetPerfGapSinceLastOperationWithoutWarning() const;
    void SetPerfGapSinceLastOperationWithoutWarning(long value);
    unsigned long GetPerfUnaccountedForTimeInSubLevelWithoutWarning() const;
    void SetPerfUnaccountedForTimeInSubLevelWithoutWarning(long value);
    bool IsShowStartPerformanceScopeMsg() const;
    void SetShowStartPerformanceScopeMsg(bool value);
    bool IsIndentPerfMsgsByLevel() const;
    void SetIndentPerfMsgsByLevel(bool value);
    bool AreDataModelInitMessagesEnabled() const;
    void SetDataModelInitMessagesEnabled(bool value);
    bool IsTracingEnabled() const;
    void SetTracingEnabled(bool value);
    bool IsShowMessageBoxOnExceptionThrow() const;
    void SetShowMessageBoxOnExceptionThrow(bool value);
    bool IsMaintainSettingIdWithContextDisplayString() const;
    void SetMaintainSettingIdWithContextDisplayString(bool value);
    bool IsAlwaysReadConfig() const;
    void SetAlwaysReadConfig(bool value);
    long GetSeverityLevelFilter() const;
    void SetSeverityLevelFilter(long value);
    long GetWhichOutputOrder() const;
    void SetWhichOutputOrder(long value);
    long GetMaxMessageWidth() const;
    void SetMaxMessageWidth(long value);
    bool IsShowFileName() const;
    void SetShowFileName(bool value);
    long GetMinFilenameWidth() const;
    void SetMinFilenameWidth(long value);
    long GetMaxFilenameWidth() const;
    void SetMaxFilenameWidth(long value);
    bool IsShowLineNumber() const;
    void SetShowLineNumber(bool value);
    bool IsShowMethod() const;
    void SetShowMethod(bool value);
    long GetMinMethodWidth() const;
    void SetMinMethodWidth(long value);
    long GetMaxMethodWidth() const;
    void SetMaxMethodWidth(long value);
    bool IsShowDate() const;
    void SetShowDate(bool value);
    bool IsShowTime() const;
    void SetShowTime(bool value);
    bool IsShowTimeWithHundredthsOfSecond() const;
    void SetShowTimeWithHuundredthsOfSecond(bool value);
    bool IsShowProcessId() const;
    void SetShowProcessId(bool value);
    bool IsShowProcessName() const;
    void SetShowProcessName(bool value);
    bool IsShowModule() const;
    void SetShowModule(bool value);
    bool IsShowCategories() const;
    void SetShowCategories(bool value);
    bool IsBeepOnError() const;
    void SetBeepOnError(bool value);
    bool IsHighLightErrors() const;
    void SetHighLightErrors(bool value);
    bool IsUseOutputDebugString() const;
    void SetUseOutputDebugString(bool value);
    bool IsUseLogFile() const;
    void SetUseLogFile(bool value);
    CVString GetLogFileName() const;
    void SetLogFileName(const CVString& value);
    bool IsUseMessageBox() const;
    void SetUseMessageBox(bool value);
    bool IsUseVDebugPad() const;
    void SetUseVDebugPad(bool value);
    bool AllCategoriesRequired() const;
    void SetAllCategoriesRequired(bool value);
    CVString GetIncludedMsgCategories() const;
    void SetIncludedMsgCategories(const CVString& value);
    bool IsShowContext() const;
    bool IsShowComputerName() const;
    bool IsEnableCapValidation() const;
    void SetEnableCapValidation(bool value);
    bool IsShowMessageBoxOnCapValidation() const;
    void SetShowMessageBoxOnCapValidation(bool value);
    bool IsIncludeCapValidationReportInMessageBox() const;
    void SetIncludeCapValidationReportInMessageBox(bool value);
    bool IsIncludePrinterNameInCapValidationReportFile() const;
    void SetIncludePrinterNameInCapValidationReportFile(bool value);
    bool IsOverwriteOfCapValidationReportFileAllowed() const;
    void SetOverwriteOfCapValidationReportFileAllowed(bool value);
    bool IsSendCapValidationReportToFile() const;
    void SetSendCapValidationReportToFile(bool value);
    CVString GetCapabilitiesValidationReportFileName() const;
    void SetCapabilitiesValidationReportFileName(const CVString& value);
    bool IsSendDefaultSettingsCapValidationReportToFile() const;
    void SetSendDefaultSettingsCapValidationReportToFile(bool value);
    CVString GetDefaultSettingsCapabilitiesValidationReportFileName() const;
    void SetDefaultSettingsCapabilitiesValidationReportFileName(const CVString& value);
    bool IsConstraintProblemAlertOn() const;
    void SetConstraintProblemSummaryLogging(bool value);

private:
    using Bool = bool;
    using Long = long;
    using Long64 = long long;
    using String = CVString;

    void Construct(const CVString& subPath);
    void BindValues();
    void SetDefaults();
    void ApplyProcessRule();
    void StartPerformanceSession();
    void RecomputeAllowedCategories();
    // The deepest level for -1; -1 for a level that does not exist.
    int ExistingLevel(long level) const;

    DWORD m_dwMainThreadId;
    std::deque<long long> m_dqllLastOperationTimes; // a deque, so that the level-0 entries never move
    std::deque<long long> m_dqllAccountedForTimes;
    std::vector<bool> m_vbAlreadyWarned;
    DebugMessageCategories m_oAllowedCategories;
    std::unique_ptr<RegistryKey> m_poReadKey;
    std::unique_ptr<RegistryKey> m_poWriteKey;
    CVString m_csWriteKeyStatus;
    RegistryMultiValueOperations m_oValues;
#define Q4UTIL_DECLARE_VALUE(kind, member, name, fallback) kind member{};
#define Q4UTIL_DECLARE_LEVEL0(table, name)
    Q4UTIL_DEBUG_CONFIGURATION_VALUES(Q4UTIL_DECLARE_VALUE, Q4UTIL_DECLARE_LEVEL0)
#undef Q4UTIL_DECLARE_VALUE
#undef Q4UTIL_DECLARE_LEVEL0
    bool m_bNewPerformanceSession = false;
    long long m_llNewPerformanceSessionCount = 0;
    // Guards every field above; never held across a callback, a message box or a category lookup.
    mutable StaticLibCriticalResource m_oLock;
};
