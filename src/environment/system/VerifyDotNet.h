#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// Which versions of the .NET Framework are installed, from the Framework's setup keys under HKEY_LOCAL_MACHINE and
// from the runtime that its loader would start. Only reads. An object is used by one thread at a time.
//
// A key or value that cannot be read fails a test. ExceptionRegistryRequest passes through for any other registry
// error.
class Q4UTIL_API VerifyDotNet
{
public:
    // The loader's processor-architecture requests.
    enum RUNTIME_INFO_FLAGS
    {
        RIF_Other = 0,
        RIF_IA64 = 2,
        RIF_AMD64 = 4,
        RIF_X86 = 8,
    };

    // Asks the runtime loader of the system folder, once, which runtime version it would start.
    VerifyDotNet();
    VerifyDotNet(const VerifyDotNet&) = delete;
    VerifyDotNet& operator=(const VerifyDotNet&) = delete;
    virtual ~VerifyDotNet();

    // Each release by its setup key, version and runtime; 3.0 also needs 2.0, and 3.5 needs 3.0.
    bool IsNetfx10Installed();
    bool IsNetfx11Installed();
    bool IsNetfx20Installed();
    bool IsNetfx30Installed();
    bool IsNetfx35Installed();
    bool IsNetfx40ClientInstalled();
    bool IsNetfx40FullInstalled();

    // Whether the dotted version in a string value of a key under HKEY_LOCAL_MACHINE is at least major.minor.build.
    // revision. Missing parts count 0.
    bool CheckNetfxBuildNumber(const CVString& keyPath, const CVString& valueName, int major, int minor, int build,
                               int revision);
    // Whether any installed Framework has this version or a later one. "4.5" compares major and minor; "3.5.30729"
    // also the build; "4.0.30319.1" all four parts.
    bool IsNetFxVersionOrLaterInstalled(const CVString& version);

private:
    // Every test of one row of the release table, in order.
    bool IsReleaseInstalled(int index);
    // The runtime version equals the text, case-sensitively.
    bool CheckNetfxVersionUsingMscoree(const CVString& version) const;
    // The DWORD value; -1 when the key or value is missing.
    int GetNetfxSPLevel(const CVString& keyPath, const CVString& valueName);
    // The service pack of 1.0, from its Active Setup component; -1 when unknown.
    int GetNetfx10SPLevel();
    RUNTIME_INFO_FLAGS GetProcessorArchitectureFlag();
    bool IsCurrentOSTabletMediaCenter();
    // Appends each installed version text; true when the vector holds any afterwards.
    bool GetAllNetVersionsInstalled(std::vector<CVString>& versions);
    bool IsVersionOrLaterInstalled(int dotCount, const CVString& wanted, CVString installed);

    CVString m_csRuntimeVersion;
};
