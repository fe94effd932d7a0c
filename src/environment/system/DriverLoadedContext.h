#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// The kind of process that has loaded the driver. Every construction decides anew, and is cheap enough to be made
// wherever the answer is needed, on any thread.
class Q4UTIL_API DriverLoadedContext
{
public:
    enum ContextType
    {
        CT_Unknown = 0,     // the executable's name was not available
        CT_Application = 1, // also every kind that is not listed here
        CT_Spooler = 2,
        CT_SplWow64 = 3, // prints for 32-bit applications on a 64-bit system
        CT_FilterPipeline = 4,
        CT_PrintIsolationHostAsSpooler = 5,
    };

    DriverLoadedContext();
    DriverLoadedContext(const DriverLoadedContext&) = default;
    DriverLoadedContext& operator=(const DriverLoadedContext&) = default;
    virtual ~DriverLoadedContext();

    bool IsApplicationOrSplWow64Context() const { return m_eType == CT_Application || IsSplWow64(); }
    // The isolation host acts for the spooler, and so counts as it.
    bool IsSpoolerContext() const { return m_eType == CT_Spooler || IsPrintIsolationHostContext(); }
    bool IsPrintIsolationHostContext() const { return m_eType == CT_PrintIsolationHostAsSpooler; }
    bool IsFilterPipelineExeContext() const { return m_eType == CT_FilterPipeline; }
    bool IsSpoolerOrFilterPipelineExeContext() const { return IsSpoolerContext() || IsFilterPipelineExeContext(); }
    bool IsSplWow64() const { return m_eType == CT_SplWow64; }
    bool IsUnknownContext() const { return m_eType == CT_Unknown; }

    // The application for which the work is done; 0 when Windows names none.
    DWORD GetProcessIdOfCallingApplication() const { return m_dwCallingProcessId; }

    // A constant name for the kind of this process, such as "SPOOLER".
    static const wchar_t* GetContextNameForDebugSpew();

private:
    ContextType GetDriverLoadedContext();
    static ContextType GetDriverLoadedContextByReverseEngineering();

    ContextType m_eType = CT_Unknown;
    DWORD m_dwCallingProcessId = 0;
};
