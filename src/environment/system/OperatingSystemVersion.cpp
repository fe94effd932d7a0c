// OperatingSystem: which Windows this is.

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <algorithm>
#include <compare>
#include <optional>

namespace
{

using Type = OperatingSystem::OperatingSystemType;
using enum OperatingSystem::OperatingSystemType;

struct Version
{
    DWORD major;
    DWORD minor;

    auto operator<=>(const Version&) const = default;
};

constexpr Version koWindows2000{5, 0};
constexpr Version koWindowsXp{5, 1};
constexpr Version koServer2003{5, 2};
constexpr Version koVista{6, 0};
constexpr Version koWindows7{6, 1};
constexpr Version koWindows8{6, 2};
constexpr Version koWindows81{6, 3};
constexpr Version koWindows10{10, 0};

struct Release
{
    Version version;
    Type workstation32;
    Type workstation64;
    Type server32;
    Type server64;
};

constexpr Release kaoReleases[] = {
    {koWindows2000, OS_Win2000, OS_Win2000, OS_Win2000, OS_Win2000},
    {koWindowsXp, OS_WinXP32, OS_WinXP64, OS_WinXP32, OS_WinXP64},
    {koServer2003, OS_Other, OS_WinXP64, OS_WinServer2003_32, OS_WinServer2003_64},
    {koVista, OS_Vista32, OS_Vista64, OS_WinServer2008_32, OS_WinServer2008_64},
    {koWindows7, OS_Win7_32, OS_Win7_64, OS_WinServer2008_R2_32, OS_WinServer2008_R2_64},
    {koWindows8, OS_Win8_32, OS_Win8_64, OS_WinServer2012_32, OS_WinServer2012_64},
    {koWindows81, OS_Win8_1_32, OS_Win8_1_64, OS_WinServer2012_R2_32, OS_WinServer2012_R2_64},
    {koWindows10, OS_Win10_32, OS_Win10_64, OS_WinServer2016_32, OS_WinServer2016_64},
};

struct TypeText
{
    Type type;
    const wchar_t* text;
};

constexpr TypeText kaoTypeTexts[] = {
    {OS_Win2000, L"Win2000"},
    {OS_WinXP32, L"WinXP32"},
    {OS_WinXP64, L"WinXP64"},
    {OS_WinServer2003_32, L"WinServer2003_32"},
    {OS_WinServer2003_64, L"WinServer2003_64"},
    {OS_Vista32, L"Vista32"},
    {OS_Vista64, L"Vista64"},
    {OS_Win7_32, L"Win7_32"},
    {OS_Win7_64, L"Win7_64"},
    {OS_WinServer2008_32, L"WinServer2008_32"},
    {OS_WinServer2008_64, L"WinServer2008_64"},
    {OS_WinServer2008_R2_32, L"WinServer2008_R2_32"},
    {OS_WinServer2008_R2_64, L"WinServer2008_R2_64"},
    {OS_Win8_32, L"Win8_32"},
    {OS_Win8_64, L"Win8_64"},
    {OS_WinServer2012_32, L"WinServer2012_32"},
    {OS_WinServer2012_64, L"WinServer2012_64"},
    {OS_Win8_1_64, L"Win8_1_64"},
    {OS_Win8_1_32, L"Win8_1_32"},
    {OS_Win10_64, L"Win10_64"},
    {OS_Win10_32, L"Win10_32"},
    {OS_WinServer2012_R2_64, L"WinServer2012_R2_64"},
    {OS_WinServer2012_R2_32, L"WinServer2012_R2_32"},
    {OS_WinServer2016_32, L"WinServer2016_32"},
    {OS_WinServer2016_64, L"WinServer2016_64"},
    {OS_Newer, L"Newer"},
};

std::optional<OSVERSIONINFOEXW> ReportedSystem()
{
    OSVERSIONINFOEXW system{.dwOSVersionInfoSize = sizeof(system)};
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&system)))
        return std::nullopt;
    return system;
}

std::optional<OSVERSIONINFOEXW> TrueSystem()
{
    const auto getVersion =
        win32::FindFunction<LONG(OSVERSIONINFOEXW*)>(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOEXW system{.dwOSVersionInfoSize = sizeof(system)};
    if (!getVersion || getVersion(&system) != 0)
        return std::nullopt;
    return system;
}

bool IsAtLeast(const std::optional<OSVERSIONINFOEXW>& system, Version version)
{
    return system && Version{system->dwMajorVersion, system->dwMinorVersion} >= version;
}

// Which of the releases that report themselves as Windows 8 or 8.1 this really is.
Version TrueRelease()
{
    const auto system = TrueSystem();
    for (const Version release : {koWindows10, koWindows81})
    {
        if (IsAtLeast(system, release))
            return release;
    }
    return koWindows8;
}

Type Classify()
{
    const auto system = ReportedSystem();
    if (!system || system->dwPlatformId != VER_PLATFORM_WIN32_NT)
        return OS_Other;

    const Version reported{system->dwMajorVersion, system->dwMinorVersion};
    if (reported > koWindows81)
        return OS_Newer;
    const Version version = reported >= koWindows8 ? TrueRelease() : reported;
    const Release* release = std::ranges::find(kaoReleases, version, &Release::version);
    if (release == std::end(kaoReleases))
        return OS_Other;

    const bool is64Bit = OperatingSystem::Is64BitProcess();
    if (system->wProductType == VER_NT_WORKSTATION)
        return is64Bit ? release->workstation64 : release->workstation32;
    return is64Bit ? release->server64 : release->server32;
}

bool Has64BitProcessor()
{
    SYSTEM_INFO system{};
    ::GetNativeSystemInfo(&system);
    return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

} // namespace

// No lock is needed: threads that race to fill these all store the same value.
constinit std::atomic<Type> OperatingSystem::m_eOS = OS_Unknown;
constinit std::atomic<OperatingSystem::TriValueType> OperatingSystem::m_b64bitOS = TV_Unknown;

Type OperatingSystem::GetCurrentOS()
{
    if (m_eOS == OS_Unknown)
        m_eOS = Classify();
    return m_eOS;
}

CVString OperatingSystem::GetOSEnumAsString(OperatingSystemType type)
{
    const TypeText* row = std::ranges::find(kaoTypeTexts, type == OS_Unknown ? GetCurrentOS() : type, &TypeText::type);
    return row == std::end(kaoTypeTexts) ? L"Other" : row->text;
}

bool OperatingSystem::IsOSSupported(CVString list, bool listsSupported, OperatingSystemType type)
{
    const bool listed = list.Find(GetOSEnumAsString(type)) >= 0;
    return listed == listsSupported;
}

bool OperatingSystem::Is64BitProcess()
{
    if (m_b64bitOS == TV_Unknown)
        m_b64bitOS = Has64BitProcessor() ? TV_Yes : TV_No;
    return m_b64bitOS == TV_Yes;
}

bool OperatingSystem::IsServerOS(bool whenUnknown)
{
    const auto system = ReportedSystem();
    if (!system)
        return whenUnknown;
    return system->wProductType == VER_NT_DOMAIN_CONTROLLER || system->wProductType == VER_NT_SERVER;
}

CVString OperatingSystem::GetDisplayableOsVersion()
{
    const OSVERSIONINFOEXW system = ReportedSystem().value_or(OSVERSIONINFOEXW{});
    const CVString text =
        CVString::FormatString(L"Windows %d.%d, build %u (%d bit)", system.dwMajorVersion, system.dwMinorVersion,
                               system.dwBuildNumber, Is64BitProcess() ? 64 : 32);
    const CVString servicePack = win32::BoundedText(system.szCSDVersion);
    return servicePack.IsEmpty() ? text : text + L" with " + servicePack;
}

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor)
{
    return IsAtLeast(ReportedSystem(), {major, minor});
}

bool OperatingSystem::IsOsVersionWinXPorOnwards()
{
    return IsAtLeast(ReportedSystem(), koWindows2000);
}

bool OperatingSystem::IsOsVersionXPSP3OrLater()
{
    const auto system = ReportedSystem();
    if (IsAtLeast(system, koVista) || (IsAtLeast(system, koServer2003) && IsServerOS(false)))
        return true;
    return IsAtLeast(system, koWindowsXp) && CSDVersionContainsString(L"Service Pack 3");
}

bool OperatingSystem::IsOsVersionXP64BitSP2()
{
    return IsAtLeast(ReportedSystem(), koWindowsXp) && CSDVersionContainsString(L"Service Pack 2");
}

bool OperatingSystem::IsOsVersionVistaOrLater()
{
    return IsAtLeast(ReportedSystem(), koVista);
}

bool OperatingSystem::IsOsVersionWin7OrLater()
{
    return IsAtLeast(ReportedSystem(), koWindows7);
}

bool OperatingSystem::IsOsVersionWin8OrLater()
{
    return IsAtLeast(ReportedSystem(), koWindows8);
}

bool OperatingSystem::CSDVersionContainsString(const CVString& text)
{
    const auto system = ReportedSystem();
    return system && win32::BoundedText(system->szCSDVersion).Find(text) >= 0;
}

bool OperatingSystem::IsOsVersionGreaterThanOrEqualWin81(DWORD major, DWORD minor)
{
    return IsAtLeast(TrueSystem(), {major, minor});
}

bool OperatingSystem::IsOsVersionWin81()
{
    return IsAtLeast(TrueSystem(), koWindows81);
}

bool OperatingSystem::IsOsVersionWin10()
{
    return IsAtLeast(TrueSystem(), koWindows10);
}

bool OperatingSystem::IsOsVersionWinServer2016()
{
    return IsOsVersionWin10();
}
