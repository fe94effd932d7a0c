#include "utilities/utilitiesdll/ui/HotKeyHandler.h"

#include "utilities/utilitiesdll/ui/internal/Foreground.h"
#include "utilities/utilitiesdll/win32/Scope.h"

#include <algorithm>
#include <array>

const ATOM HotKeyHandler::m_foregroundWindowHotKey = ::GlobalAddAtomW(L"VRL SET FOREGROUND HOTKEY ATOM");

namespace
{

constexpr UINT kuModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
constexpr std::array<WORD, 5> kawKeys{VK_MENU, VK_CONTROL, VK_LSHIFT, VK_LWIN, VK_DOWN};

const win32::ScopeExit s_oDeleteAtomAtUnload([] {
    if (const ATOM atom = HotKeyHandler::GetForegroundWindowHotKey())
        ::GlobalDeleteAtom(atom);
});

void SendKeys(DWORD flags)
{
    std::array<INPUT, kawKeys.size()> inputs{};
    std::ranges::transform(kawKeys, inputs.begin(), [&](WORD key) {
        return INPUT{.type = INPUT_KEYBOARD, .ki = {.wVk = key, .dwFlags = flags}};
    });
    ::SendInput(inputs.size(), inputs.data(), sizeof(INPUT));
}

} // namespace

ATOM HotKeyHandler::RegisterSetForegroundWindowHotKey(HWND window)
{
    // The window may still hold the key from a round that it never answered.
    ::UnregisterHotKey(window, m_foregroundWindowHotKey);
    if (::RegisterHotKey(window, m_foregroundWindowHotKey, kuModifiers, kawKeys.back()))
    {
        SendKeys(0);
        SendKeys(KEYEVENTF_KEYUP);
    }
    return m_foregroundWindowHotKey;
}

void HotKeyHandler::HandleSetForegroundHotKey(HWND window, ATOM id)
{
    ::UnregisterHotKey(window, id);
    MakeForegroundAndTopmost(window);
}

ATOM HotKeyHandler::GetForegroundWindowHotKey()
{
    return m_foregroundWindowHotKey;
}
