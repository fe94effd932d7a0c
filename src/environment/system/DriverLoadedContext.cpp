#include "environment/system/DriverLoadedContext.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <algorithm>

namespace
{

using enum DriverLoadedContext::ContextType;

// PRINT_EXECUTION_CONTEXT and PRINT_EXECUTION_DATA, which not every edition of winspool.h declares.
enum class PrintExecution : DWORD
{
    Application = 0,
    SpoolerService = 1,
    IsolationHost = 2,
    FilterPipeline = 3,
    Wow64 = 4,
};

struct ExecutionData
{
    PrintExecution context;
    DWORD clientProcessId;
};

struct Host
{
    DriverLoadedContext::ContextType type;
    PrintExecution executionContext;
    const wchar_t* executable;
    const wchar_t* debugName;
};

// Any other process is an application.
constexpr Host kaoHosts[] = {
    {CT_Spooler, PrintExecution::SpoolerService, L"spoolsv.exe", L"SPOOLER"},
    {CT_PrintIsolationHostAsSpooler, PrintExecution::IsolationHost, L"PrintIsolationHost.exe",
     L"PRINTISOLATIONHOST_AS_SPOOLER"},
    {CT_SplWow64, PrintExecution::Wow64, L"splwow64.exe", L"SPLWOW64"},
    {CT_FilterPipeline, PrintExecution::FilterPipeline, L"printfilterpipelinesvc.exe", L"FILTERPIPELINE"},
};

template <class Matches>
DriverLoadedContext::ContextType TypeOfHost(Matches matches)
{
    const Host* host = std::ranges::find_if(kaoHosts, matches);
    return host == std::end(kaoHosts) ? CT_Application : host->type;
}

bool CanAskWindows()
{
    return OperatingSystem::IsOsVersionWin7OrLater() &&
           (OperatingSystem::Is64BitProcess() || OperatingSystem::IsOsVersionWin8OrLater());
}

} // namespace

DriverLoadedContext::DriverLoadedContext()
{
    m_eType = CanAskWindows() ? GetDriverLoadedContext() : GetDriverLoadedContextByReverseEngineering();
}

DriverLoadedContext::~DriverLoadedContext() = default;

const wchar_t* DriverLoadedContext::GetContextNameForDebugSpew()
{
    const ContextType type = DriverLoadedContext().m_eType;
    if (const Host* host = std::ranges::find(kaoHosts, type, &Host::type); host != std::end(kaoHosts))
        return host->debugName;
    return type == CT_Application ? L"APPLICATION" : L"UNKNOWN";
}

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContext()
{
    const win32::UniqueModule spooler = win32::LoadSystemModule(L"winspool.drv");
    const auto getExecutionData = win32::FindFunction<BOOL(ExecutionData*)>(spooler.Get(), "GetPrintExecutionData");
    if (!getExecutionData)
        return GetDriverLoadedContextByReverseEngineering();

    // A failure leaves the record zeroed, which reads as an application.
    ExecutionData data{};
    getExecutionData(&data);
    m_dwCallingProcessId = data.clientProcessId;
    return TypeOfHost([&](const Host& host) { return host.executionContext == data.context; });
}

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContextByReverseEngineering()
{
    const CVString executable = OperatingSystem::GetNameOfModule(nullptr, false);
    if (executable.IsEmpty())
        return CT_Unknown;
    // Not by the host's C locale, in which "I" need not be the capital of "i".
    return TypeOfHost([&](const Host& host) {
        return ::CompareStringOrdinal(executable, -1, host.executable, -1, TRUE) == CSTR_EQUAL;
    });
}
