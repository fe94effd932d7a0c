// Application: recognising the system's printer windows by their controls.

#include "environment/system/Application.h"

#include <algorithm>
#include <span>

namespace
{

constexpr wchar_t kszConsole[] = L"mmc.exe";
constexpr const wchar_t* kaszSystemHosts[] = {L"explorer.exe", L"printui.exe", kszConsole, L"cpsvc.exe"};

constexpr int kanShellWizardItems[] = {2, 9, 12327, 12323, 12324, 12325};
constexpr int kanDefaultsPageItems[] = {1145, 4507, 3014, 4629, 3003, 3223};
constexpr int kanConsoleQueueItems[] = {9000, 9001};
constexpr int kanConsolePreferencesPageItems[] = {3000, 3001, 4632, 4640, 4641, 3007};

bool HasItems(HWND window, std::span<const int> ids)
{
    return window && std::ranges::all_of(ids, [&](int id) { return ::GetDlgItem(window, id) != nullptr; });
}

bool HasClass(HWND window, const wchar_t* className)
{
    wchar_t name[MAX_PATH]{};
    return ::GetClassNameW(window, name, MAX_PATH) && ::lstrcmpW(name, className) == 0;
}

} // namespace

Application::ExplorerContext Application::GetDriverDefaultsContext(bool consoleMeansDefaults)
{
    return GetDriverDefaultsContext(Application().GetCallingApplicationFilename(), consoleMeansDefaults);
}

Application::ExplorerContext Application::GetDriverDefaultsContext(const CVString& name, bool consoleMeansDefaults)
{
    if (std::ranges::none_of(kaszSystemHosts, [&](const wchar_t* host) { return name == host; }))
        return EC_APPLICATION;
    const HWND window = ::GetForegroundWindow();
    if (!window)
        return EC_PRINTING_PREFERENCES;

    const HWND page = ::GetWindow(window, GW_CHILD);
    const bool console = name == kszConsole;
    if (!console && (HasItems(window, kanShellWizardItems) || HasClass(page, L"DirectUIHWND")))
        return EC_SHELL_PRINTING;
    if (HasItems(page, kanDefaultsPageItems))
        return EC_PRINTING_DEFAULTS;
    if (!console || HasItems(window, kanConsoleQueueItems) || HasItems(page, kanConsolePreferencesPageItems))
        return EC_PRINTING_PREFERENCES;
    return consoleMeansDefaults ? EC_PRINTING_DEFAULTS : EC_PRINTING_PREFERENCES;
}
