#include "utilities/debuggingandexceptions/DebugMessageConfiguration.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/MessageBoxes.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <atomic>
#include <climits>
#include <optional>
#include <thread>

namespace
{

constexpr const wchar_t kszSubPath[] = L"Driver\\Debug";
constexpr const wchar_t kszKey[] = L"SOFTWARE\\Vorla\\Driver\\Debug";

RawValue Flag(bool on)
{
    return RegBinary(on ? Hex("01") : Hex("00"));
}

struct Expected
{
    const wchar_t* name;
    RawValue value;
};

// What an empty key holds once a configuration has been built on it, in the order of the query.
const Expected kaoDefaults[] = {
    {L"PerfSessionStartTime64", RegQword(0)},
    {L"PerfSessionStartTimeBeforeUtilitiesDll64", RegQword(0)},
    {L"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", RegQword(0)},
    {L"PerfLastOperationTime64", RegQword(0)},
    {L"PerfAccountedForTime64", RegQword(0)},
    {L"MessagesEnabled", Flag(false)},
    {L"VMsgMessagesEnabled", Flag(false)},
    {L"PerfMeasureEnabled", Flag(false)},
    {L"PerfShowVTimingOutput", Flag(true)},
    {L"PerfShowReport", Flag(false)},
    {L"PerfWriteReportToFile", Flag(false)},
    {L"PerfReportFileName", RegText(L"")},
    {L"PerfMaxLevelInOutput", RegDword(255)},
    {L"PerfMinMicroSecondsToDisplayInOutput", RegDword(5000)},
    {L"PerfMaxMicroSecondsToOmitFromOutput", RegDword(50000)},
    {L"PerfMaxLevelInReport", RegDword(255)},
    {L"PerfMinMicroSecondsToDisplayInReport", RegDword(5000)},
    {L"PerfMaxMicroSecondsToOmitFromReport", RegDword(50000)},
    {L"PerfShowDurationOfZero", Flag(true)},
    {L"PerfSessionTimeOut", RegDword(2000)},
    {L"PerfGapSinceLastOpWithoutWarning", RegDword(50)},
    {L"PerfUnaccountedForTimeInSubLevelWithoutWarning", RegDword(200)},
    {L"PerfShowStartScopeMsg", Flag(false)},
    {L"PerfIndentMsgsByLevel", Flag(true)},
    {L"DataModelInitMessagesEnabled", Flag(true)},
    {L"TracingEnabled", Flag(true)},
    {L"ShowMsgBoxOnThrow", Flag(true)},
    {L"MaintainSIDWCDescription", Flag(true)},
    {L"AlwaysReadConfig", Flag(false)},
    {L"SeverityLevelFilter", RegDword(4)},
    {L"WhichOutputOrder", RegDword(0)},
    {L"MaxMessageWidth", RegDword(0)},
    {L"ShowFileName", Flag(false)},
    {L"MinFilenameWidth", RegDword(24)},
    {L"MaxFilenameWidth", RegDword(24)},
    {L"ShowLineNumber", Flag(false)},
    {L"ShowMethod", Flag(false)},
    {L"MinMethodWidth", RegDword(40)},
    {L"MaxMethodWidth", RegDword(40)},
    {L"ShowDate", Flag(false)},
    {L"ShowTime", Flag(false)},
    {L"TimeWithHundredthsOfSecond", Flag(false)},
    {L"ShowProcessId", Flag(false)},
    {L"ShowProcessName", Flag(false)},
    {L"ShowModule", Flag(false)},
    {L"ShowCategories", Flag(false)},
    {L"BeepOnError", Flag(false)},
    {L"HighLightErrors", Flag(false)},
    {L"UseOutputDebugString", Flag(false)},
    {L"UseLogFile", Flag(false)},
    {L"LogFileName", RegText(L"")},
    {L"UseMessageBox", Flag(false)},
    {L"UseVDebugPad", Flag(false)},
    {L"AllCategoriesRequired", Flag(false)},
    {L"IncludedMsgCategories", RegText(L"")},
    {L"ExcludedMsgCategories", RegText(L"")},
    {L"ShowContext", Flag(false)},
    {L"ShowComputerName", Flag(false)},
    {L"CapValEnableValidation", Flag(true)},
    {L"CapValShowMessageBox", Flag(false)},
    {L"CapValIncludeReportInMessageBox", Flag(true)},
    {L"CapValPrinterInLogFileName", Flag(true)},
    {L"CapValAllowLogFileOverwrite", Flag(true)},
    {L"CapValWriteReportToLogFile", Flag(false)},
    {L"CapValReportLogFileName", RegText(L"")},
    {L"CapValDefWriteReportToLogFile", Flag(false)},
    {L"CapValDefReportLogFileName", RegText(L"")},
    {L"ReportPossibleConstraintProblems", Flag(false)},
};
static_assert(std::size(kaoDefaults) == 68);

void Store(const wchar_t* name, const RawValue& value)
{
    WriteRegistry(HKEY_LOCAL_MACHINE, kszKey, name, value);
}

DWORD ValueCount()
{
    DWORD count = 0;
    ::RegQueryInfoKeyW(MakeKey(HKEY_LOCAL_MACHINE, kszKey).Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &count, nullptr, nullptr, nullptr, nullptr);
    return count;
}

TEST(DebugMessageConfiguration, FillsAnEmptyKeyWithEveryDefault)
{
    const IsolatedRegistry registry;
    const DebugMessageConfiguration configuration(kszSubPath);
    EXPECT_EQ(configuration.GetWriteKeyStatusText(), L"");
    EXPECT_EQ(ValueCount(), 68u);
    for (const Expected& row : kaoDefaults)
        EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, row.name), row.value) << row.name;
    // Nothing was included yet.
    EXPECT_EQ(configuration.GetAllowedMessageCategories().GetMask(), 0u);
}

TEST(DebugMessageConfiguration, ReadsWhatTheKeyHoldsAndLeavesWhatItAlreadyHad)
{
    const IsolatedRegistry registry;
    Store(L"MessagesEnabled", Flag(true));
    Store(L"MaxMethodWidth", RegText(L"80"));
    Store(L"MinMethodWidth", RegDword(12));
    Store(L"PerfGapSinceLastOpWithoutWarning", RegDword(0xFFFFFFFF));
    Store(L"LogFileName", RegText(L"trace.log"));
    const DebugMessageConfiguration configuration(kszSubPath);
    EXPECT_TRUE(configuration.AreMessagesEnabled());
    EXPECT_EQ(configuration.GetMaxMethodWidth(), 40);
    EXPECT_EQ(configuration.GetMinMethodWidth(), 12);
    EXPECT_EQ(configuration.GetPerfGapSinceLastOperationWithoutWarning(), 0xFFFFFFFFul);
    EXPECT_EQ(configuration.GetLogFileName(), L"trace.log");
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"MaxMethodWidth"), RegText(L"80"));
}

TEST(DebugMessageConfiguration, WithoutWriteAccessReadsAndWritesNothing)
{
    const IsolatedRegistry registry;
    Store(L"ShowDate", Flag(true));
    const auto deny = SWAP_IMPORT(
        RegCreateKeyExW,
        [](HKEY parent, const wchar_t* name, DWORD reserved, wchar_t* kind, DWORD options, REGSAM access,
           SECURITY_ATTRIBUTES* security, HKEY* key, DWORD* disposition) -> LSTATUS {
            if (access & KEY_SET_VALUE)
                return ERROR_ACCESS_DENIED;
            return ::RegCreateKeyExW(parent, name, reserved, kind, options, access, security, key, disposition);
        });
    DebugMessageConfiguration configuration(kszSubPath);
    EXPECT_EQ(configuration.GetWriteKeyStatusText().Left(15), L"RegCreateKeyEx(");
    EXPECT_EQ(ValueCount(), 1u);
    // The query fails for the missing values, and the defaults stay.
    EXPECT_FALSE(configuration.IsShowDate());
    configuration.SetShowDate(false);
    configuration.SaveConfigurationInformation();
    EXPECT_EQ(ValueCount(), 1u);
}

TEST(DebugMessageConfiguration, ShowsShortDataOnceAndKeepsWhatWasReadBeforeIt)
{
    const IsolatedRegistry registry;
    Store(L"MessagesEnabled", Flag(true));
    Store(L"IncludedMsgCategories", RegText(L"perf"));
    const MessageBoxes boxes;
    {
        const DebugMessageConfiguration full(kszSubPath);
    }
    EXPECT_TRUE(boxes.Shown().empty());
    Store(L"PerfMaxLevelInOutput", {REG_DWORD, Hex("01 00")});
    DebugMessageConfiguration configuration(kszSubPath);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(configuration.AreMessagesEnabled());
    EXPECT_EQ(configuration.GetMaxLevelInPerformanceOutput(), 255ul);
    // Bound after the short value, so still the default.
    EXPECT_EQ(configuration.GetIncludedMsgCategories(), L"");

    // The mask follows the lists although the re-read throws.
    configuration.SetIncludedMsgCategories(L"vmsg");
    EXPECT_TRUE(Thrown<ExceptionNotEnoughBytesForDesiredDataType>(
        [&] { configuration.GetLatestConfigurationInformation(true); }));
    EXPECT_EQ(configuration.GetAllowedMessageCategories().GetMask(), 8u);
}

TEST(DebugMessageConfiguration, AllowsTheIncludedCategoriesThatAreNotExcluded)
{
    const IsolatedRegistry registry;
    const struct
    {
        const wchar_t* included;
        const wchar_t* excluded;
        unsigned long long mask;
    } cases[] = {
        {L"", L"perf", 0},
        {L"all", L"perf,errors", ~0ULL & ~(1ULL << 4) & ~1ULL},
        {L" errors , ,perf ", L"", (1ULL << 4) | 1ULL},
        {L"errors,unknown,Perf", L"", 1ULL},
        {L"vmsg,perf", L"all", 0},
    };
    DebugMessageConfiguration configuration(kszSubPath);
    for (const auto& row : cases)
    {
        Store(L"IncludedMsgCategories", RegText(row.included));
        Store(L"ExcludedMsgCategories", RegText(row.excluded));
        EXPECT_TRUE(configuration.GetLatestConfigurationInformation(true));
        EXPECT_EQ(configuration.GetAllowedMessageCategories().GetMask(), row.mask) << row.included;
    }
}

TEST(DebugMessageConfiguration, SettersChangeOnlyTheObjectUntilSaved)
{
    const IsolatedRegistry registry;
    DebugMessageConfiguration configuration(kszSubPath);
    configuration.SetShowTimeWithHuundredthsOfSecond(true);
    configuration.SetMaxMessageWidth(-3);
    configuration.SetCapabilitiesValidationReportFileName(L"cap.txt");
    configuration.SetPerfUnaccountedForTimeInSubLevelWithoutWarning(-1);
    EXPECT_TRUE(configuration.IsShowTimeWithHundredthsOfSecond());
    EXPECT_EQ(configuration.GetPerfUnaccountedForTimeInSubLevelWithoutWarning(), 0xFFFFFFFFul);
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"TimeWithHundredthsOfSecond"), Flag(false));

    configuration.SaveConfigurationInformation();
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"TimeWithHundredthsOfSecond"), Flag(true));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"MaxMessageWidth"), RegDword(0xFFFFFFFD));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"CapValReportLogFileName"), RegText(L"cap.txt"));
    EXPECT_EQ(ValueCount(), 68u);
}

TEST(DebugMessageConfiguration, ASessionTakesTheTimeFromBeforeTheLibraryForItselfAlone)
{
    const IsolatedRegistry registry;
    Store(L"PerfMeasureEnabled", Flag(true));
    Store(L"PerfSessionStartTimeBeforeUtilitiesDll64", RegQword(5));
    Store(L"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", RegQword(6));
    const DebugMessageConfiguration configuration(kszSubPath);
    EXPECT_EQ(configuration.GetDriverSessionStartTimeBeforeUtilitiesDllAs64BitSYSTEMTIME(), 6);
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"PerfSessionStartTimeBeforeUtilitiesDll64"), RegQword(0));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64"),
              RegQword(0));
}

TEST(DebugMessageConfiguration, KeepsTheLevelTablesOnTheMainThread)
{
    const IsolatedRegistry registry;
    Store(L"PerfLastOperationTime64", RegQword(70));
    DebugMessageConfiguration configuration(kszSubPath);
    bool warned = true;
    EXPECT_EQ(configuration.GetTimeOfLastOperationAtLevel(warned, 0), 70);
    EXPECT_FALSE(warned);
    long long measured = 0;
    EXPECT_FALSE(configuration.GetMeasuredTimeAtLowerLevels(0, measured));

    configuration.SetLastOperationTimeAndAccountedForTime(100, 10, 2);
    configuration.SetLastOperationTimeAndAccountedForTime(110, 5, 2);
    configuration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(-1);
    EXPECT_EQ(configuration.GetTimeOfLastOperationAtLevel(warned, -1), 110);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(configuration.GetMeasuredTimeAtLowerLevels(1, measured));
    EXPECT_EQ(measured, 15);
    EXPECT_EQ(configuration.GetTimeOfLastOperationAtLevel(warned, 1), 0);

    // The level-0 entry is the bound value, also after the table has grown.
    configuration.SetLastOperationTimeAndAccountedForTime(120, 0, 0);
    configuration.SaveConfigurationInformation();
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"PerfLastOperationTime64"), RegQword(120));
    EXPECT_FALSE(configuration.GetMeasuredTimeAtLowerLevels(0, measured));

    std::thread([&] {
        configuration.SetLastOperationTimeAndAccountedForTime(1, 1, 3);
        configuration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(0);
    }).join();
    EXPECT_EQ(configuration.GetTimeOfLastOperationAtLevel(warned = false, -1), 120);
    EXPECT_FALSE(warned);
}

TEST(DebugMessageConfiguration, LevelsThatDoNotExistAnswerNothing)
{
    const IsolatedRegistry registry;
    DebugMessageConfiguration configuration(kszSubPath);
    for (const int level : {-2, INT_MIN, 1, INT_MAX})
    {
        bool warned = false;
        configuration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(level);
        EXPECT_EQ(configuration.GetTimeOfLastOperationAtLevel(warned, level), 0) << level;
        EXPECT_FALSE(warned);
    }
    long long measured = -1;
    EXPECT_FALSE(configuration.GetMeasuredTimeAtLowerLevels(LONG_MAX, measured));
    configuration.SetLastOperationTimeAndAccountedForTime(1, 1, LONG_MAX);
    configuration.SetLastOperationTimeAndAccountedForTime(1, 1, -5);
    EXPECT_FALSE(configuration.GetMeasuredTimeAtLowerLevels(0, measured));
    EXPECT_EQ(measured, -1);
}

TEST(DebugMessageConfiguration, TextsStayWholeWhileReReadsRun)
{
    const IsolatedRegistry registry;
    const CVString first(L'a', 300);
    const CVString second(L'b', 40);
    DebugMessageConfiguration configuration(kszSubPath);
    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done)
        {
            const CVString name = configuration.GetLogFileName();
            ASSERT_TRUE(name.IsEmpty() || name == first || name == second) << name;
        }
    });
    for (int round = 0; round < 400; ++round)
    {
        Store(L"LogFileName", RegText(round % 2 ? first : second));
        configuration.GetLatestConfigurationInformation(false);
        configuration.SetLogFileName(round % 3 ? first : second);
    }
    done = true;
    reader.join();
}

TEST(DebugMessageConfiguration, IsSilentInTheWmiProviderHostOnly)
{
    // The children use the parent's registry.
    std::optional<IsolatedRegistry> registry;
    if (!IsolatedRegistry::IsActive())
    {
        registry.emplace();
        Store(L"MessagesEnabled", Flag(true));
        Store(L"PerfShowVTimingOutput", Flag(true));
    }
    for (const wchar_t* program : {L"wmiprvse.exe", L"WMIPRVSE.EXE"})
    {
        if (RerunInChild({.programName = program}))
            continue;
        const DebugMessageConfiguration configuration(kszSubPath);
        const bool silent = CVString(::GetCommandLineW()).Find(L"wmiprvse.exe") >= 0;
        EXPECT_EQ(configuration.AreMessagesEnabled(), !silent);
        EXPECT_EQ(configuration.IsShowPerformanceVTimingOutput(), !silent);
        return;
    }
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, kszKey, L"MessagesEnabled"), Flag(true));
}

} // namespace
