/*
 * Loads the debug-message settings from a registry key into members and serves them to callers
 * under one lock. The constructor sets defaults, opens the keys, binds value names to member
 * addresses, adds missing values, reads the stored ones and then adjusts the result for the
 * current process; each of these steps relies on the one before. The row macro from the header
 * generates both the defaults and the bindings, so they cannot drift apart. A re-read also turns
 * the included and excluded category lists into the mask of allowed categories. The per-level
 * timing tables are separate bookkeeping that grows and shrinks with the level last recorded.
 */
#include "utilities/debuggingandexceptions/DebugMessageConfiguration.h"

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/debuggingandexceptions/ProcmonDiagnostics.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr const wchar_t kszKeyPrefix[] = L"SOFTWARE\\Vorla\\";
// Stays the status when opening the keys throws, because Construct replaces it only after both
// attempts.
constexpr const wchar_t kszNotInitialized[] = L"Not initialized";
// The WMI provider host loads every driver to ask it questions; it never shows debug output.
constexpr const wchar_t kszSilentProcess[] = L"wmiprvse";
constexpr int knProcessNameLimit = 47;
constexpr const wchar_t kszProcessNameEnds[] = L". \"";

// The name of the program as the command line gives it: after the last backslash, up to the first full stop, blank
// or quote.
CVString ProgramNameOfCommandLine()
{
    // The command line "C:\Windows\System32\wbem\wmiprvse.exe" -Embedding is first cut to the part
    // that starts at wmiprvse.exe, and the full stop then ends it at wmiprvse.
    const CVString line = ::GetCommandLineW();
    const CVString last = line.Mid(line.ReverseFind(L'\\') + 1);
    return last.SpanExcluding(kszProcessNameEnds).Left(knProcessNameLimit);
}

// Combines the masks of a comma-separated list of names: "errors,perf" gives 1 | 16 = 17. A name
// that the category table lacks adds 0, so a misspelt one is ignored without notice, and an empty
// list gives 0.
unsigned long long MaskOfList(const CVString& list)
{
    std::vector<CVString> names;
    VorlaUtilities::parseCharacterSeparatedStrings(names, list, L',', false, true);
    unsigned long long mask = 0;
    for (const CVString& name : names)
        mask |= DebugMessageCategoryHelper::GetCategoryFromString(name);
    return mask;
}

} // namespace

// The constructing thread counts as the main thread until SetMainThreadId says otherwise. The
// per-level tables start with one entry because SetDefaults and BindValues call front(), which
// needs a table that is not empty.
DebugMessageConfiguration::DebugMessageConfiguration(const CVString& subPath)
    : m_dwMainThreadId(::GetCurrentThreadId()), m_dqllLastOperationTimes(1), m_dqllAccountedForTimes(1),
      m_vbAlreadyWarned(1), m_oAllowedCategories(~0ULL), m_csWriteKeyStatus(kszNotInitialized)
{
    // Kept ahead of the try block, so that a failure in Construct still leaves each setting with a
    // defined value.
    SetDefaults();
    try
    {
        Construct(subPath);
    }
    catch (...)
    {
        ReportCurrentException(L"DebugMessageConfiguration::DebugMessageConfiguration");
    }
}

DebugMessageConfiguration::~DebugMessageConfiguration() = default;

// Takes no lock, since only the constructor calls it and no other thread can know the object yet.
void DebugMessageConfiguration::SetDefaults()
{
// Each row becomes one assignment; the SeverityLevelFilter row, for example, expands to
// m_lSeverityLevelFilter = 4.
#define Q4UTIL_DEFAULT_VALUE(kind, member, name, fallback) member = fallback;
#define Q4UTIL_DEFAULT_LEVEL0(table, name) table.front() = 0;
    Q4UTIL_DEBUG_CONFIGURATION_VALUES(Q4UTIL_DEFAULT_VALUE, Q4UTIL_DEFAULT_LEVEL0)
#undef Q4UTIL_DEFAULT_VALUE
#undef Q4UTIL_DEFAULT_LEVEL0
}

// Hands the addresses of the members to m_oValues, which later reads and writes the settings
// through them. The members must therefore stay where they are for as long as the object lives.
void DebugMessageConfiguration::BindValues()
{
// The row's kind is pasted into the method name, so a Bool row calls AddBoolValue and a Long row
// AddLongValue. A new kind needs a matching Add method as well as a type alias in the class.
#define Q4UTIL_BIND_VALUE(kind, member, name, fallback) m_oValues.Add##kind##Value(name, &member);
#define Q4UTIL_BIND_LEVEL0(table, name) m_oValues.AddLong64Value(name, &table.front());
    Q4UTIL_DEBUG_CONFIGURATION_VALUES(Q4UTIL_BIND_VALUE, Q4UTIL_BIND_LEVEL0)
#undef Q4UTIL_BIND_VALUE
#undef Q4UTIL_BIND_LEVEL0
}

void DebugMessageConfiguration::Construct(const CVString& subPath)
{
    const CVString keyName = kszKeyPrefix + subPath;
    const RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    CVString ignored;
    // Opened apart from the write key, so that a process refused KEY_ALL_ACCESS can still read the
    // settings. Only the outcome of the write attempt is kept as the status text.
    auto readKey = RegistryKey::CreateRegistryKey(machine, keyName, KEY_READ, ignored, false);
    CVString status;
    auto writeKey = RegistryKey::CreateRegistryKey(machine, keyName, KEY_ALL_ACCESS, status, false);
    {
        // Both keys are opened before the lock is taken; only storing them and using the bindings
        // needs it.
        const OwnedStaticLibCriticalResource lock(m_oLock);
        m_poReadKey = std::move(readKey);
        m_poWriteKey = std::move(writeKey);
        m_csWriteKeyStatus = status;
        // The bindings must exist before missing values can be written, and what is written is the
        // current content of the members, which at this point are the defaults.
        BindValues();
        if (m_poWriteKey)
            m_oValues.WriteMissingValues(*m_poWriteKey);
    }
    // Without a write key the missing values could not be added, so a failed query is tolerated
    // there and the members keep what they had. With one, a failure throws, and the constructor's
    // handler then skips the two steps below.
    GetLatestConfigurationInformation(m_poWriteKey != nullptr);
    // Runs after the read, which would otherwise overwrite the flags it clears, and before the
    // session step, which tests three of them.
    ApplyProcessRule();
    StartPerformanceSession();
}

// Changes only the members of this object; the stored values stay as they are for other processes.
void DebugMessageConfiguration::ApplyProcessRule()
{
    if (ProgramNameOfCommandLine() != kszSilentProcess)
        return;
    const OwnedStaticLibCriticalResource lock(m_oLock);
    m_bMessagesEnabled = false;
    m_bVMsgMessagesEnabled = false;
    m_bPerfMeasureEnabled = false;
    m_bPerfShowVTimingOutput = false;
    m_bPerfShowReport = false;
}

void DebugMessageConfiguration::StartPerformanceSession()
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    // Returning here leaves the stored start times in place for a process that does have messages
    // or measurement switched on.
    if (!m_bMessagesEnabled && !m_bVMsgMessagesEnabled && !m_bPerfMeasureEnabled)
        return;
    ReadDiagnosticTimerTicks();
    // The time taken before this library was loaded belongs to the one process that finds it.
    if (!m_poWriteKey || (m_llPerfSessionStartTimeBeforeUtilitiesDll64 == 0 &&
                          m_llPerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64 == 0))
        return;
    // Only the stored values are zeroed. The members keep the times that were read, so this
    // process can still report them until a later re-read brings in the zeros.
    m_poWriteKey->SetLong64Value(L"PerfSessionStartTimeBeforeUtilitiesDll64", 0);
    m_poWriteKey->SetLong64Value(L"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", 0);
}

bool DebugMessageConfiguration::GetLatestConfigurationInformation(bool throwOnFailure)
{
    bool result = false;
    try
    {
        // The lock ends with the try block, so it is already free when either path below calls
        // RecomputeAllowedCategories.
        const OwnedStaticLibCriticalResource lock(m_oLock);
        result = m_poReadKey && m_oValues.QueryValues(*m_poReadKey, throwOnFailure);
    }
    catch (...)
    {
        // A query that throws part of the way may already have replaced one of the category lists,
        // so the mask is brought in line before the exception goes on.
        RecomputeAllowedCategories();
        throw;
    }
    // Also reached when there is no read key or the query answered false; the mask is then built
    // from the lists the members hold.
    RecomputeAllowedCategories();
    return result;
}

void DebugMessageConfiguration::RecomputeAllowedCategories()
{
    // The category table may take the facility lock, so the lists are looked up outside this object's lock.
    CVString included;
    CVString excluded;
    {
        const OwnedStaticLibCriticalResource lock(m_oLock);
        included = m_csIncludedMsgCategories;
        excluded = m_csExcludedMsgCategories;
    }
    // Exclusion wins over inclusion: "all" with "errors,perf" excluded gives every bit except 0
    // and 4, or 0xFFFFFFFFFFFFFFEE. An empty included list allows nothing.
    const DebugMessageCategories allowed(MaskOfList(included) & ~MaskOfList(excluded));
    const OwnedStaticLibCriticalResource lock(m_oLock);
    m_oAllowedCategories = allowed;
}

void DebugMessageConfiguration::SaveConfigurationInformation()
{
    // Held for the whole write, so setters wait and the stored values all come from one state of
    // the object.
    const OwnedStaticLibCriticalResource lock(m_oLock);
    if (m_poWriteKey)
        m_oValues.WriteValues(*m_poWriteKey);
}

CVString DebugMessageConfiguration::GetWriteKeyStatusText() const
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    // The caller's copy is made before the lock is released, so a text replaced later does not
    // affect it.
    return m_csWriteKeyStatus;
}

DWORD DebugMessageConfiguration::GetMainThreadId() const
{
    // The id is accessed atomically instead of under the lock, which lets IsMainThread be tested
    // before locking. Relaxed order is enough because no other field is published through it.
    return __atomic_load_n(&m_dwMainThreadId, __ATOMIC_RELAXED);
}

void DebugMessageConfiguration::SetMainThreadId(DWORD threadId)
{
    __atomic_store_n(&m_dwMainThreadId, threadId, __ATOMIC_RELAXED);
}

bool DebugMessageConfiguration::IsMainThread() const
{
    return GetMainThreadId() == ::GetCurrentThreadId();
}

DebugMessageCategories DebugMessageConfiguration::GetAllowedMessageCategories() const
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    return m_oAllowedCategories;
}

// The caller must hold the lock, as the table's size is read here. One size serves for all three
// tables because they are resized together. With three entries, -1 gives 2, 2 gives 2, and both 3
// and -2 give -1.
int DebugMessageConfiguration::ExistingLevel(long level) const
{
    const auto size = static_cast<long long>(m_dqllLastOperationTimes.size());
    if (level == -1)
        return static_cast<int>(size - 1);
    return level >= 0 && level < size ? static_cast<int>(level) : -1;
}

void DebugMessageConfiguration::SetLastOperationTimeAndAccountedForTime(long long time, long long accountedFor,
                                                                        long level)
{
    // LONG_MAX is refused so that the number of entries, one more than the level, still fits a
    // long.
    if (!IsMainThread() || level < 0 || level == LONG_MAX)
        return;
    const OwnedStaticLibCriticalResource lock(m_oLock);
    const size_t size = static_cast<size_t>(level) + 1;
    // Resizing also shrinks: with levels 0 to 3 present, a call for level 1 drops levels 2 and 3,
    // and a later call for level 3 brings them back as zero. Read GetMeasuredTimeAtLowerLevels for
    // a level before recording that level here, since the entry it needs is dropped. The size is
    // at least 1, so the bound level-0 entries survive.
    m_dqllLastOperationTimes.resize(size);
    m_dqllAccountedForTimes.resize(size);
    m_vbAlreadyWarned.resize(size);
    m_dqllLastOperationTimes[level] = time;
    // Adds to what the level has gathered, while the time above is replaced; an entry just created
    // starts from 0.
    m_dqllAccountedForTimes[level] += accountedFor;
    m_vbAlreadyWarned[level] = false;
}

// A result of 0 may also be a stored time, so a caller that must tell the two apart cannot rely on
// it. Set alreadyWarned beforehand, because a missing level leaves it untouched.
long long DebugMessageConfiguration::GetTimeOfLastOperationAtLevel(bool& alreadyWarned, int level) const
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    const int existing = ExistingLevel(level);
    if (existing < 0)
        return 0;
    alreadyWarned = m_vbAlreadyWarned[existing];
    return m_dqllLastOperationTimes[existing];
}

// The flag lasts until the next time is recorded at that level or the level is dropped. Calls from
// other threads do nothing.
void DebugMessageConfiguration::SetAlreadyWarnedForTickCountOfLastOperationAtLevel(int level)
{
    if (!IsMainThread())
        return;
    const OwnedStaticLibCriticalResource lock(m_oLock);
    if (const int existing = ExistingLevel(level); existing >= 0)
        m_vbAlreadyWarned[existing] = true;
}

bool DebugMessageConfiguration::GetMeasuredTimeAtLowerLevels(long level, long long& out) const
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    // Here -1 does not mean the deepest level but fails. The sum is formed in 64 bits, so it
    // cannot overflow. With three entries, level 1 reads entry 2, while level 2 fails and leaves
    // out unchanged.
    if (level < 0 || static_cast<unsigned long long>(level) + 1 >= m_dqllAccountedForTimes.size())
        return false;
    out = m_dqllAccountedForTimes[level + 1];
    return true;
}

void DebugMessageConfiguration::DebugDisplayMsgIfNewPerformanceSession()
{
    const OwnedStaticLibCriticalResource lock(m_oLock);
    if (!m_bNewPerformanceSession || ::IsDebuggerPresent())
        return;
    m_bNewPerformanceSession = false;
    m_llNewPerformanceSessionCount = 0;
}

// Every accessor reads or changes its member under the object's lock, and answers in the type its callers know.
#define Q4UTIL_GETTER(type, getter, member)                                                                            \
    type DebugMessageConfiguration::getter() const                                                                     \
    {                                                                                                                  \
        const OwnedStaticLibCriticalResource lock(m_oLock);                                                            \
        return static_cast<type>(member);                                                                              \
    }
// Stores the value without a range check. Setting the included list does not recompute the allowed
// mask, and a re-read replaces a value that was not saved with the stored one.
#define Q4UTIL_SETTER(type, setter, member)                                                                            \
    void DebugMessageConfiguration::setter(type value)                                                                 \
    {                                                                                                                  \
        const OwnedStaticLibCriticalResource lock(m_oLock);                                                            \
        member = value;                                                                                                \
    }
// Serves settings whose getter and setter share one type. Texts are listed as separate rows
// because they are returned by value but passed by const reference, as are the two settings that
// are read as unsigned long and set as long.
#define Q4UTIL_ACCESSORS(type, getter, setter, member)                                                                 \
    Q4UTIL_GETTER(type, getter, member)                                                                                \
    Q4UTIL_SETTER(type, setter, member)

// A row with a getter alone, such as this one or IsShowContext, is a setting that callers cannot
// change through the object. Where a long member is answered as unsigned long, the cast keeps the
// bits: a stored -1 reads as 4294967295.
Q4UTIL_GETTER(long long, GetDriverSessionStartTimeBeforeUtilitiesDllAs64BitSYSTEMTIME,
              m_llPerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64)
Q4UTIL_ACCESSORS(bool, AreMessagesEnabled, SetMessagesEnabled, m_bMessagesEnabled)
Q4UTIL_ACCESSORS(bool, AreVMsgMessagesEnabled, SetVMsgMessagesEnabled, m_bVMsgMessagesEnabled)
Q4UTIL_ACCESSORS(bool, IsPerformanceMeasurementEnabled, SetPerformanceMeasurementEnabled, m_bPerfMeasureEnabled)
Q4UTIL_ACCESSORS(bool, IsShowPerformanceVTimingOutput, SetShowPerformanceVTimingOutput, m_bPerfShowVTimingOutput)
Q4UTIL_ACCESSORS(bool, IsShowPerformanceReport, SetShowPerformanceReport, m_bPerfShowReport)
Q4UTIL_ACCESSORS(bool, IsWritePerformanceReportToFile, SetWritePerformanceReportToFile, m_bPerfWriteReportToFile)
Q4UTIL_GETTER(CVString, GetPerformanceReportFileName, m_csPerfReportFileName)
Q4UTIL_SETTER(const CVString&, SetPerformanceReportFileName, m_csPerfReportFileName)
Q4UTIL_ACCESSORS(unsigned long, GetMaxLevelInPerformanceOutput, SetMaxLevelInPerformanceOutput, m_lPerfMaxLevelInOutput)
Q4UTIL_ACCESSORS(unsigned long, GetMinimumTimeToDisplayInPerformanceOutput, SetMinimumTimeToDisplayInPerformanceOutput,
                 m_lPerfMinMicroSecondsToDisplayInOutput)
Q4UTIL_ACCESSORS(unsigned long, GetMaximumTimeToOmitFromPerformanceOutput, SetMaximumTimeToOmitFromPerformanceOutput,
                 m_lPerfMaxMicroSecondsToOmitFromOutput)
Q4UTIL_ACCESSORS(unsigned long, GetMaxLevelInPerformanceReport, SetMaxLevelInPerformanceReport, m_lPerfMaxLevelInReport)
Q4UTIL_ACCESSORS(unsigned long, GetMinimumTimeToDisplayInPerformanceReport, SetMinimumTimeToDisplayInPerformanceReport,
                 m_lPerfMinMicroSecondsToDisplayInReport)
Q4UTIL_ACCESSORS(unsigned long, GetMaximumTimeToOmitFromPerformanceReport, SetMaximumTimeToOmitFromPerformanceReport,
                 m_lPerfMaxMicroSecondsToOmitFromReport)
Q4UTIL_ACCESSORS(bool, IsShowPerformanceDurationsOfZero, SetShowPerformanceDurationsOfZero, m_bPerfShowDurationOfZero)
Q4UTIL_ACCESSORS(unsigned long, GetPerfDriverSessionTimeoutMilliseconds, SetPerfDriverSessionTimeout,
                 m_lPerfSessionTimeOut)
Q4UTIL_GETTER(unsigned long, GetPerfGapSinceLastOperationWithoutWarning, m_lPerfGapSinceLastOpWithoutWarning)
Q4UTIL_SETTER(long, SetPerfGapSinceLastOperationWithoutWarning, m_lPerfGapSinceLastOpWithoutWarning)
Q4UTIL_GETTER(unsigned long, GetPerfUnaccountedForTimeInSubLevelWithoutWarning,
              m_lPerfUnaccountedForTimeInSubLevelWithoutWarning)
Q4UTIL_SETTER(long, SetPerfUnaccountedForTimeInSubLevelWithoutWarning,
              m_lPerfUnaccountedForTimeInSubLevelWithoutWarning)
Q4UTIL_ACCESSORS(bool, IsShowStartPerformanceScopeMsg, SetShowStartPerformanceScopeMsg, m_bPerfShowStartScopeMsg)
Q4UTIL_ACCESSORS(bool, IsIndentPerfMsgsByLevel, SetIndentPerfMsgsByLevel, m_bPerfIndentMsgsByLevel)
Q4UTIL_ACCESSORS(bool, AreDataModelInitMessagesEnabled, SetDataModelInitMessagesEnabled,
                 m_bDataModelInitMessagesEnabled)
Q4UTIL_ACCESSORS(bool, IsTracingEnabled, SetTracingEnabled, m_bTracingEnabled)
Q4UTIL_ACCESSORS(bool, IsShowMessageBoxOnExceptionThrow, SetShowMessageBoxOnExceptionThrow, m_bShowMsgBoxOnThrow)
Q4UTIL_ACCESSORS(bool, IsMaintainSettingIdWithContextDisplayString, SetMaintainSettingIdWithContextDisplayString,
                 m_bMaintainSIDWCDescription)
Q4UTIL_ACCESSORS(bool, IsAlwaysReadConfig, SetAlwaysReadConfig, m_bAlwaysReadConfig)
Q4UTIL_ACCESSORS(long, GetSeverityLevelFilter, SetSeverityLevelFilter, m_lSeverityLevelFilter)
Q4UTIL_ACCESSORS(long, GetWhichOutputOrder, SetWhichOutputOrder, m_lWhichOutputOrder)
Q4UTIL_ACCESSORS(long, GetMaxMessageWidth, SetMaxMessageWidth, m_lMaxMessageWidth)
Q4UTIL_ACCESSORS(bool, IsShowFileName, SetShowFileName, m_bShowFileName)
Q4UTIL_ACCESSORS(long, GetMinFilenameWidth, SetMinFilenameWidth, m_lMinFilenameWidth)
Q4UTIL_ACCESSORS(long, GetMaxFilenameWidth, SetMaxFilenameWidth, m_lMaxFilenameWidth)
Q4UTIL_ACCESSORS(bool, IsShowLineNumber, SetShowLineNumber, m_bShowLineNumber)
Q4UTIL_ACCESSORS(bool, IsShowMethod, SetShowMethod, m_bShowMethod)
Q4UTIL_ACCESSORS(long, GetMinMethodWidth, SetMinMethodWidth, m_lMinMethodWidth)
Q4UTIL_ACCESSORS(long, GetMaxMethodWidth, SetMaxMethodWidth, m_lMaxMethodWidth)
Q4UTIL_ACCESSORS(bool, IsShowDate, SetShowDate, m_bShowDate)
Q4UTIL_ACCESSORS(bool, IsShowTime, SetShowTime, m_bShowTime)
Q4UTIL_ACCESSORS(bool, IsShowTimeWithHundredthsOfSecond, SetShowTimeWithHuundredthsOfSecond,
                 m_bTimeWithHundredthsOfSecond)
Q4UTIL_ACCESSORS(bool, IsShowProcessId, SetShowProcessId, m_bShowProcessId)
Q4UTIL_ACCESSORS(bool, IsShowProcessName, SetShowProcessName, m_bShowProcessName)
Q4UTIL_ACCESSORS(bool, IsShowModule, SetShowModule, m_bShowModule)
Q4UTIL_ACCESSORS(bool, IsShowCategories, SetShowCategories, m_bShowCategories)
Q4UTIL_ACCESSORS(bool, IsBeepOnError, SetBeepOnError, m_bBeepOnError)
Q4UTIL_ACCESSORS(bool, IsHighLightErrors, SetHighLightErrors, m_bHighLightErrors)
Q4UTIL_ACCESSORS(bool, IsUseOutputDebugString, SetUseOutputDebugString, m_bUseOutputDebugString)
Q4UTIL_ACCESSORS(bool, IsUseLogFile, SetUseLogFile, m_bUseLogFile)
Q4UTIL_GETTER(CVString, GetLogFileName, m_csLogFileName)
Q4UTIL_SETTER(const CVString&, SetLogFileName, m_csLogFileName)
Q4UTIL_ACCESSORS(bool, IsUseMessageBox, SetUseMessageBox, m_bUseMessageBox)
Q4UTIL_ACCESSORS(bool, IsUseVDebugPad, SetUseVDebugPad, m_bUseVDebugPad)
Q4UTIL_ACCESSORS(bool, AllCategoriesRequired, SetAllCategoriesRequired, m_bAllCategoriesRequired)
Q4UTIL_GETTER(CVString, GetIncludedMsgCategories, m_csIncludedMsgCategories)
Q4UTIL_SETTER(const CVString&, SetIncludedMsgCategories, m_csIncludedMsgCategories)
Q4UTIL_GETTER(bool, IsShowContext, m_bShowContext)
Q4UTIL_GETTER(bool, IsShowComputerName, m_bShowComputerName)
Q4UTIL_ACCESSORS(bool, IsEnableCapValidation, SetEnableCapValidation, m_bCapValEnableValidation)
Q4UTIL_ACCESSORS(bool, IsShowMessageBoxOnCapValidation, SetShowMessageBoxOnCapValidation, m_bCapValShowMessageBox)
Q4UTIL_ACCESSORS(bool, IsIncludeCapValidationReportInMessageBox, SetIncludeCapValidationReportInMessageBox,
                 m_bCapValIncludeReportInMessageBox)
Q4UTIL_ACCESSORS(bool, IsIncludePrinterNameInCapValidationReportFile, SetIncludePrinterNameInCapValidationReportFile,
                 m_bCapValPrinterInLogFileName)
Q4UTIL_ACCESSORS(bool, IsOverwriteOfCapValidationReportFileAllowed, SetOverwriteOfCapValidationReportFileAllowed,
                 m_bCapValAllowLogFileOverwrite)
Q4UTIL_ACCESSORS(bool, IsSendCapValidationReportToFile, SetSendCapValidationReportToFile, m_bCapValWriteReportToLogFile)
Q4UTIL_GETTER(CVString, GetCapabilitiesValidationReportFileName, m_csCapValReportLogFileName)
Q4UTIL_SETTER(const CVString&, SetCapabilitiesValidationReportFileName, m_csCapValReportLogFileName)
Q4UTIL_ACCESSORS(bool, IsSendDefaultSettingsCapValidationReportToFile, SetSendDefaultSettingsCapValidationReportToFile,
                 m_bCapValDefWriteReportToLogFile)
Q4UTIL_GETTER(CVString, GetDefaultSettingsCapabilitiesValidationReportFileName, m_csCapValDefReportLogFileName)
Q4UTIL_SETTER(const CVString&, SetDefaultSettingsCapabilitiesValidationReportFileName, m_csCapValDefReportLogFileName)
Q4UTIL_ACCESSORS(bool, IsConstraintProblemAlertOn, SetConstraintProblemSummaryLogging,
                 m_bReportPossibleConstraintProblems)
