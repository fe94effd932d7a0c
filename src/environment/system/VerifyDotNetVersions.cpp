// VerifyDotNet: version texts, the installed versions and the service packs.

#include "environment/system/internal/MachineKey.h"
#include "environment/system/VerifyDotNet.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/Number.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cwctype>
#include <string>

namespace
{

using system_keys::kszVersionValue;
using system_keys::OpenMachineKey;

constexpr wchar_t kszSetupKey[] = L"Software\\Microsoft\\NET Framework Setup\\NDP";
constexpr wchar_t kszInstallValue[] = L"Install";
constexpr wchar_t kszTabletComponentKey[] =
    L"Software\\Microsoft\\Active Setup\\Installed Components\\{FDC11A6F-17D1-48f9-9EA3-9051954BAA24}";
constexpr wchar_t kszComponentKey[] =
    L"Software\\Microsoft\\Active Setup\\Installed Components\\{78705f0d-e8db-4b2d-8193-982bdda15ecd}";

constexpr int knVersionParts = 4;
constexpr int knUnknownLevel = -1;
constexpr int knNotFound = -1;

int RoundedNumber(const CVString& text)
{
    return Number(text, false).GetIntValue(Number::kdRoundHalfUp);
}

// What _wtof reads in the C locale, whatever locale the process has: "4.0.30319" is 4.0.
double LeadingDecimal(const CVString& text)
{
    const wchar_t* start = text;
    while (std::iswspace(*start))
        ++start;
    std::string digits;
    for (const wchar_t* unit = start; *unit && std::wcschr(L"+-0123456789.eE", *unit); ++unit)
        digits += static_cast<char>(*unit);
    if (digits.starts_with('+'))
        digits.erase(0, 1);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The text after the second ".", read as an integer; 0 without two separate dots after a first part.
int ThirdPart(const CVString& text)
{
    const int first = text.Find(L'.');
    if (first <= 0)
        return 0;
    const int second = text.Find(L'.', first + 1);
    if (second == knNotFound || second == first + 1)
        return 0;
    return _wtoi(text.Mid(second + 1));
}

// Up to four dotted parts, each as _wtoi reads it; missing ones are 0.
std::array<long, knVersionParts> FourParts(const CVString& text)
{
    std::array<long, knVersionParts> parts{};
    const std::vector<CVString> pieces = text.Tokenize(L'.');
    for (size_t index = 0; index < parts.size() && index < pieces.size(); ++index)
        parts[index] = _wtol(pieces[index]);
    return parts;
}

// The installed versions, texts that may be empty, in the order of the setup keys; stops when visit answers true.
template <class Visit>
bool ForEachInstalledVersion(Visit&& visit)
{
    RegistryKey setup;
    std::vector<CVString> releases;
    if (!OpenMachineKey(setup, kszSetupKey) || !setup.EnumKeyNames(releases))
        return false;
    for (const CVString& name : releases)
    {
        if (name.GetAt(0) != L'v')
            continue;
        RegistryKey release;
        if (!RegistryKey::OpenRegistryKey(release, setup, name, KEY_READ))
            continue;
        if (release.GetLongValue(kszInstallValue, 0) == 1)
        {
            if (visit(release.GetStringValue(kszVersionValue, {})))
                return true;
            continue;
        }
        std::vector<CVString> profiles;
        release.EnumKeyNames(profiles);
        for (const CVString& profileName : profiles)
        {
            RegistryKey profile;
            if (RegistryKey::OpenRegistryKey(profile, release, profileName, KEY_READ) &&
                profile.GetLongValue(kszInstallValue, 0) == 1 && visit(profile.GetStringValue(kszVersionValue, {})))
                return true;
        }
    }
    return false;
}

} // namespace

bool VerifyDotNet::CheckNetfxBuildNumber(const CVString& keyPath, const CVString& valueName, int major, int minor,
                                         int build, int revision)
{
    RegistryKey key;
    const CVString text = OpenMachineKey(key, keyPath) ? key.GetStringValue(valueName, {}) : CVString();
    std::array<int, knVersionParts> found{};
    if (!text.IsEmpty())
    {
        const std::vector<CVString> pieces = text.Tokenize(L'.');
        for (size_t index = 0; index < found.size() && index < pieces.size(); ++index)
            found[index] = RoundedNumber(pieces[index]);
    }
    return found >= std::array<int, knVersionParts>{major, minor, build, revision};
}

bool VerifyDotNet::IsNetFxVersionOrLaterInstalled(const CVString& version)
{
    const int dots =
        static_cast<int>(std::count(version.GetLpcwstr(), version.GetLpcwstr() + version.GetLength(), L'.'));
    return ForEachInstalledVersion(
        [&](const CVString& installed) { return IsVersionOrLaterInstalled(dots, version, installed); });
}

bool VerifyDotNet::GetAllNetVersionsInstalled(std::vector<CVString>& versions)
{
    ForEachInstalledVersion([&](const CVString& installed) {
        if (!installed.IsEmpty())
            versions.push_back(installed);
        return false;
    });
    return !versions.empty();
}

bool VerifyDotNet::IsVersionOrLaterInstalled(int dotCount, const CVString& wanted, CVString installed)
{
    constexpr int knMajorMinor = 1;
    constexpr int knWithBuild = 2;
    constexpr int knWithRevision = 3;

    if (_wcsicmp(wanted, installed) == 0)
        return true;
    const double wantedNumber = LeadingDecimal(wanted);
    const double installedNumber = LeadingDecimal(installed);
    switch (dotCount)
    {
    case 0:
    case knMajorMinor:
        return wantedNumber <= installedNumber;
    case knWithBuild:
        if (wantedNumber != installedNumber)
            return wantedNumber < installedNumber;
        return ThirdPart(installed) >= _wtoi(wanted.Mid(wanted.ReverseFind(L'.') + 1));
    case knWithRevision:
        return FourParts(installed) >= FourParts(wanted);
    default:
        return false;
    }
}

int VerifyDotNet::GetNetfxSPLevel(const CVString& keyPath, const CVString& valueName)
{
    RegistryKey key;
    if (!OpenMachineKey(key, keyPath))
        return knUnknownLevel;
    return key.GetLongValue(valueName, knUnknownLevel);
}

int VerifyDotNet::GetNetfx10SPLevel()
{
    RegistryKey key;
    const wchar_t* const path = IsCurrentOSTabletMediaCenter() ? kszTabletComponentKey : kszComponentKey;
    const CVString version = OpenMachineKey(key, path) ? key.GetStringValue(kszVersionValue, {}) : CVString();
    const int comma = version.ReverseFind(L',');
    if (comma == knNotFound)
        return knUnknownLevel;
    const CVString level = version.Mid(comma + 1);
    return level.IsEmpty() ? knUnknownLevel : RoundedNumber(level);
}

VerifyDotNet::RUNTIME_INFO_FLAGS VerifyDotNet::GetProcessorArchitectureFlag()
{
    SYSTEM_INFO system{};
    const win32::UniqueModule kernel = win32::LoadSystemModule(L"Kernel32.dll");
    if (const auto native = win32::FindFunction<decltype(::GetNativeSystemInfo)>(kernel.Get(), "GetNativeSystemInfo"))
        native(&system);
    else
        ::GetSystemInfo(&system);

    switch (system.wProcessorArchitecture)
    {
    case PROCESSOR_ARCHITECTURE_INTEL:
        return RIF_X86;
    case PROCESSOR_ARCHITECTURE_IA64:
        return RIF_IA64;
    case PROCESSOR_ARCHITECTURE_AMD64:
        return RIF_AMD64;
    default:
        return RIF_Other;
    }
}

bool VerifyDotNet::IsCurrentOSTabletMediaCenter()
{
    return ::GetSystemMetrics(SM_TABLETPC) || ::GetSystemMetrics(SM_MEDIACENTER);
}
