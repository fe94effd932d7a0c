#include "environment/system/DriverLoadedContext.h"

#include "FakeWindows.h"
#include "support/ChildProcess.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

void ExpectKind(const CVString& kind)
{
    const bool isolated = kind == L"PRINTISOLATIONHOST_AS_SPOOLER";
    const bool spooler = kind == L"SPOOLER" || isolated;
    const DriverLoadedContext context;
    EXPECT_EQ(kind, DriverLoadedContext::GetContextNameForDebugSpew());
    EXPECT_EQ(context.IsApplicationOrSplWow64Context(), kind == L"APPLICATION" || kind == L"SPLWOW64");
    EXPECT_EQ(context.IsSpoolerContext(), spooler);
    EXPECT_EQ(context.IsPrintIsolationHostContext(), isolated);
    EXPECT_EQ(context.IsFilterPipelineExeContext(), kind == L"FILTERPIPELINE");
    EXPECT_EQ(context.IsSpoolerOrFilterPipelineExeContext(), spooler || kind == L"FILTERPIPELINE");
    EXPECT_EQ(context.IsSplWow64(), kind == L"SPLWOW64");
    EXPECT_EQ(context.IsUnknownContext(), kind == L"UNKNOWN");
    EXPECT_EQ(VorlaUtilities::GetRegistryHiveByContext(), spooler ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
}

CHILD_ROUTINE(ExpectKindByName)
{
    ExpectKind(arguments[0]);
    EXPECT_EQ(DriverLoadedContext().GetProcessIdOfCallingApplication(), 0u);
}

TEST(DriverLoadedContext, KnowsTheHostsByTheirWholeNames)
{
    const std::pair<CVString, CVString> hosts[] = {{L"SPOOLSV.EXE", L"SPOOLER"},
                                                   {L"printisolationhost.exe", L"PRINTISOLATIONHOST_AS_SPOOLER"},
                                                   {L"splwow64.exe", L"SPLWOW64"},
                                                   {L"printfilterpipelinesvc.exe", L"FILTERPIPELINE"},
                                                   {L"myspoolsv.exe", L"APPLICATION"}};
    for (const auto& [program, kind] : hosts)
        RunInChild(ExpectKindByName, {.programName = program, .arguments = {kind}});
}

TEST(DriverLoadedContext, IsUnknownWithoutAName)
{
    const auto nameless = SWAP_IMPORT(GetModuleFileNameW, [](auto...) { return 0; });
    ExpectKind(L"UNKNOWN");
}

constexpr DWORD kdwClient = 4711;

ImportSwap WindowsReports(DWORD context)
{
    static DWORD s_dwContext = 0;
    s_dwContext = context;
    return Provide(
        "GetPrintExecutionData", +[](DWORD* record) {
            record[0] = s_dwContext;
            record[1] = kdwClient;
            return TRUE;
        });
}

TEST(DriverLoadedContext, BelievesWindowsOverTheName)
{
    if (RerunInChild({.programName = L"spoolsv.exe"}))
        return;
    DWORD context = 0;
    for (const CVString kind :
         {L"APPLICATION", L"SPOOLER", L"PRINTISOLATIONHOST_AS_SPOOLER", L"FILTERPIPELINE", L"SPLWOW64", L"APPLICATION"})
    {
        const auto report = WindowsReports(context++);
        ExpectKind(kind);
        EXPECT_EQ(DriverLoadedContext().GetProcessIdOfCallingApplication(), kdwClient);
    }
}

TEST(DriverLoadedContext, AsksA32BitSystemOnlyFromWindows8On)
{
    if (RerunInChild())
        return;
    const auto processor = ReportProcessor(PROCESSOR_ARCHITECTURE_INTEL);
    const auto report = WindowsReports(1);
    for (const DWORD minor : {0, 1, 2})
    {
        const auto version = ReportVersion(6, minor);
        ExpectKind(minor == 2 ? L"SPOOLER" : L"APPLICATION");
    }
}

} // namespace
