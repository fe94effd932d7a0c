// VerifyDotNet: the runtime loader, and the release checks.

#include "environment/system/VerifyDotNet.h"
#include "environment/system/internal/MachineKey.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/Number.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <array>
#include <optional>

namespace
{

using system_keys::kszVersionValue;
using system_keys::OpenMachineKey;

// The loader's GetRequestedRuntimeInfo.
using RequestedRuntimeInfo = HRESULT WINAPI(const wchar_t* executable, const wchar_t* version,
                                            const wchar_t* configurationFile, DWORD startupFlags,
                                            DWORD runtimeInfoFlags, wchar_t* directory, DWORD directoryCapacity,
                                            DWORD* directoryLength, wchar_t* versionText, DWORD versionCapacity,
                                            DWORD* versionLength);

constexpr DWORD kdwRuntimeInfoUpgradeVersion = 0x1;
constexpr DWORD kdwRuntimeInfoDontReturnDirectory = 0x10;
constexpr DWORD kdwRuntimeInfoDontShowErrorDialog = 0x40;
constexpr DWORD kdwVersionCapacity = 64;

struct Minimum
{
    int major, minor, build, revision;
};

// One release: its key, the test on it, the least "Version" of the key, the runtime that it brings, and the release
// that must be there too.
struct Release
{
    const wchar_t* key;
    const wchar_t* installValue;
    bool isText; // the value is a non-empty text, not a DWORD of 1
    std::optional<Minimum> minimum;
    const wchar_t* runtime;
    int prerequisite; // an index into the table, or -1
};

enum ReleaseIndex
{
    RI_10,
    RI_11,
    RI_20,
    RI_30,
    RI_35,
    RI_40Client,
    RI_40Full,
};

constexpr int knNone = -1;
constexpr Minimum koMinimum30{3, 0, 4506, 26};
constexpr Minimum koMinimum35{3, 5, 21022, 8};
constexpr Minimum koMinimum40{4, 0, 30319, 0};

constexpr std::array<Release, 7> kaoReleases{{
    {L"Software\\Microsoft\\.NETFramework\\Policy\\v1.0", L"3705", true, {}, L"v1.0.3705", knNone},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322", L"Install", false, {}, L"v1.1.4322", knNone},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", L"Install", false, {}, L"v2.0.50727", knNone},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v3.0\\Setup", L"InstallSuccess", false, koMinimum30, nullptr,
     RI_20},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5", L"Install", false, koMinimum35, nullptr, RI_30},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client", L"Install", false, koMinimum40, L"v4.0.30319",
     knNone},
    {L"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", L"Install", false, koMinimum40, L"v4.0.30319", knNone},
}};

bool PassesInstallTest(const Release& release)
{
    RegistryKey key;
    if (!OpenMachineKey(key, release.key))
        return false;
    if (release.isText)
        return !key.GetStringValue(release.installValue, {}).IsEmpty();
    return key.GetLongValue(release.installValue, 0) == 1;
}

CVString AskLoaderForRuntimeVersion()
{
    const win32::UniqueModule loader = win32::LoadSystemModule(L"mscoree.dll");
    const auto ask = win32::FindFunction<RequestedRuntimeInfo>(loader.Get(), "GetRequestedRuntimeInfo");
    if (!ask || !win32::FindFunction<void()>(loader.Get(), "GetCORVersion"))
        return {};

    std::array<wchar_t, MAX_PATH> directory{};
    std::array<wchar_t, kdwVersionCapacity> version{};
    DWORD directoryLength = 0;
    DWORD versionLength = 0;
    const HRESULT result =
        ask(nullptr, nullptr, nullptr, 0,
            kdwRuntimeInfoUpgradeVersion | kdwRuntimeInfoDontReturnDirectory | kdwRuntimeInfoDontShowErrorDialog,
            directory.data(), MAX_PATH, &directoryLength, version.data(), kdwVersionCapacity, &versionLength);
    if (FAILED(result))
        return {};
    version.back() = L'\0';
    return version.data();
}

} // namespace

VerifyDotNet::VerifyDotNet() : m_csRuntimeVersion(AskLoaderForRuntimeVersion()) {}

VerifyDotNet::~VerifyDotNet() = default;

bool VerifyDotNet::CheckNetfxVersionUsingMscoree(const CVString& version) const
{
    return m_csRuntimeVersion == version;
}

bool VerifyDotNet::IsReleaseInstalled(int index)
{
    const Release& release = kaoReleases[index];
    if (!PassesInstallTest(release))
        return false;
    if (const auto& least = release.minimum;
        least &&
        !CheckNetfxBuildNumber(release.key, kszVersionValue, least->major, least->minor, least->build, least->revision))
        return false;
    if (release.runtime && !CheckNetfxVersionUsingMscoree(release.runtime))
        return false;
    return release.prerequisite == knNone || IsReleaseInstalled(release.prerequisite);
}

bool VerifyDotNet::IsNetfx10Installed()
{
    return IsReleaseInstalled(RI_10);
}

bool VerifyDotNet::IsNetfx11Installed()
{
    return IsReleaseInstalled(RI_11);
}

bool VerifyDotNet::IsNetfx20Installed()
{
    return IsReleaseInstalled(RI_20);
}

bool VerifyDotNet::IsNetfx30Installed()
{
    return IsReleaseInstalled(RI_30);
}

bool VerifyDotNet::IsNetfx35Installed()
{
    return IsReleaseInstalled(RI_35);
}

bool VerifyDotNet::IsNetfx40ClientInstalled()
{
    return IsReleaseInstalled(RI_40Client);
}

bool VerifyDotNet::IsNetfx40FullInstalled()
{
    return IsReleaseInstalled(RI_40Full);
}
