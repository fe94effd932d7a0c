// OperatingSystem: the user's settings, session and desktop.

#include "environment/system/OperatingSystem.h"

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/utilitiesdll/win32/Sessions.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace
{

constexpr wchar_t kszExplorerKey[] = L"Software\\Microsoft\\Internet Explorer\\";

constexpr int knNotAvailable = -1;

enum ClientProtocol
{
    knConsoleProtocol = 0,
    knIcaProtocol = 1,
    knRdpProtocol = 2,
};

constexpr int knNorthAmericanDiallingCode = 1;
constexpr int knMetricSystem = 0;

struct CodeRange
{
    int first;
    int last;
};

constexpr CodeRange kaoAmericanDiallingCodes[] = {{0, 2}, {50, 59}, {500, 599}};

// The remembered answer, asking for it the first time.
bool Remembered(OperatingSystem::TriValueType& state, bool (*ask)())
{
    if (state == OperatingSystem::TV_Unknown)
        state = ask() ? OperatingSystem::TV_Yes : OperatingSystem::TV_No;
    return state == OperatingSystem::TV_Yes;
}

int UserLocaleNumber(LCTYPE what, int fallback)
{
    constexpr int knLongestNumber = 6;
    wchar_t text[knLongestNumber + 1]{};
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, what, text, ARRAYSIZE(text)) ? _wtoi(text) : fallback;
}

bool IsUserInTheAmericas()
{
    const int code = UserLocaleNumber(LOCALE_ICOUNTRY, knNorthAmericanDiallingCode);
    return std::ranges::any_of(kaoAmericanDiallingCodes,
                               [code](const CodeRange& range) { return range.first <= code && code <= range.last; });
}

bool IsUserMetric()
{
    return UserLocaleNumber(LOCALE_IMEASURE, knMetricSystem) == knMetricSystem;
}

bool IsHighContrastOn()
{
    HIGHCONTRASTW contrast{.cbSize = sizeof(contrast)};
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

bool IsThemeOn()
{
    return CatchAndReport(L"OperatingSystem::IsUiThemeEnabled", false, [] {
        const win32::UniqueModule themes = win32::LoadSystemModule(L"UxTheme.dll");
        const auto isThemeActive = win32::FindFunction<BOOL()>(themes.Get(), "IsThemeActive");
        return isThemeActive && isThemeActive();
    });
}

CVString ReadExplorerVersion()
{
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, RegistryKey(HKEY_LOCAL_MACHINE, false), kszExplorerKey, KEY_READ))
        return {};
    return key.GetStringValue(L"Version", {});
}

} // namespace

OperatingSystem::OperatingSystem() : m_wLanguage(::GetUserDefaultLangID()), m_wCodePage(static_cast<WORD>(::GetACP()))
{
}

OperatingSystem::~OperatingSystem()
{
    const win32::LastErrorKeeper keeper;
    UnloadModule();
}

bool OperatingSystem::UseEnglishPaperSizes()
{
    return Remembered(m_eEnglishPaperSizes, IsUserInTheAmericas);
}

bool OperatingSystem::IsMetricCountry()
{
    return Remembered(m_eMetricCountry, IsUserMetric);
}

bool OperatingSystem::IsHighContrastAccessibilityEnabled()
{
    return Remembered(m_eHighContrast, IsHighContrastOn);
}

bool OperatingSystem::IsUiThemeEnabled()
{
    return Remembered(m_eThemeActive, IsThemeOn);
}

bool OperatingSystem::GetInternetExplorerVersion(WORD& major, WORD& minor, WORD& build, WORD& subBuild)
{
    if (!m_bExplorerVersionLookedUp)
        GetInternetExplorerVersion();
    std::tie(major, minor, build, subBuild) = std::tuple_cat(m_awExplorerVersion);
    return m_bExplorerVersionValid;
}

void OperatingSystem::GetInternetExplorerVersion()
{
    m_bExplorerVersionLookedUp = true;
    size_t found = 0;
    for (const CVString& part : ReadExplorerVersion().Tokenize(L'.'))
    {
        if (!part.IsEmpty() && found < m_awExplorerVersion.size())
            m_awExplorerVersion[found++] = static_cast<WORD>(_wtoi(part));
    }
    m_bExplorerVersionValid = found == m_awExplorerVersion.size();
}

bool OperatingSystem::IsThreadWithLowPermissions()
{
    return !RegistryKey::DoesThreadHavePermissiontoWriteToHkcu();
}

int OperatingSystem::GetTerminalServicesClientProtocol()
{
    const auto protocol = win32::QuerySessionNumber<USHORT>(WTSClientProtocolType);
    return protocol ? *protocol : knNotAvailable;
}

int OperatingSystem::GetTerminalServicesSessionId()
{
    return win32::QuerySessionNumber<int>(WTSSessionId).value_or(knNotAvailable);
}

bool OperatingSystem::IsTerminalServicesOrCitrixSession()
{
    return GetTerminalServicesClientProtocol() != knNotAvailable;
}

bool OperatingSystem::IsRdpTerminalServicesConsoleSession()
{
    return GetTerminalServicesClientProtocol() == knConsoleProtocol;
}

bool OperatingSystem::IsIcaCitrixSession()
{
    return GetTerminalServicesClientProtocol() == knIcaProtocol;
}

bool OperatingSystem::IsRdpTerminalServicesSession()
{
    return GetTerminalServicesClientProtocol() == knRdpProtocol;
}

bool OperatingSystem::IsCitrixCpsvcProcess()
{
    return GetNameOfModule(nullptr, false).CompareNoCase(L"cpsvc.exe") == 0;
}

int OperatingSystem::SetForegroundWindowAcrossProcesses(HWND window, int makeTopmost)
{
    if (makeTopmost)
        ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else
        ::BringWindowToTop(window);

    // Only the thread that has the foreground may give it away, so this one shares its input for a moment.
    const DWORD self = ::GetCurrentThreadId();
    const DWORD holder = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const bool attached = holder != self && ::AttachThreadInput(self, holder, TRUE);
    const BOOL result = ::SetForegroundWindow(window);
    if (attached)
        ::AttachThreadInput(self, holder, FALSE);
    return result;
}
