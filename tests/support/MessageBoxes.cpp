#include "support/MessageBoxes.h"

#include "support/Test.h"

#include <utility>

static thread_local MessageBoxes* s_poInnermost = nullptr;

MessageBoxes::MessageBoxes(int answer) : m_nAnswer(answer), m_poOuter(std::exchange(s_poInnermost, this))
{
    if (!m_poOuter)
        m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, OnMessage, nullptr, ::GetCurrentThreadId());
}

MessageBoxes::~MessageBoxes()
{
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
    s_poInnermost = m_poOuter;
}

LRESULT CALLBACK MessageBoxes::OnMessage(int code, WPARAM wParam, LPARAM lParam)
{
    constexpr int knTextControl = 0xFFFF;
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    const bool initialised = code == HC_ACTION && message->message == WM_INITDIALOG;
    if (const HWND text = initialised ? ::GetDlgItem(message->hwnd, knTextControl) : nullptr)
    {
        Box& box = s_poInnermost->m_voShown.emplace_back();
        box.title.GetWindowTextW(message->hwnd);
        box.text.GetWindowTextW(text);
        box.owner = ::GetWindow(message->hwnd, GW_OWNER);
        if (s_poInnermost->m_nAnswer == knUnexpected)
            ADD_FAILURE() << "unexpected message box " << box.title << ": " << box.text;
        ::EndDialog(message->hwnd, s_poInnermost->m_nAnswer);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
