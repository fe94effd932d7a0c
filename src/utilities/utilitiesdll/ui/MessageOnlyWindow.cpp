#include "utilities/utilitiesdll/ui/MessageOnlyWindow.h"

#include "utilities/utilitiesdll/win32/ActivationScope.h"
#include "utilities/utilitiesdll/win32/Module.h"

namespace
{

constexpr wchar_t kszObjectProperty[] = L"mow";

} // namespace

MessageOnlyWindow::~MessageOnlyWindow()
{
    if (m_hWindow)
        ::RemovePropW(m_hWindow, kszObjectProperty);
    DestroyMessageWindow();
}

void MessageOnlyWindow::Dump() const {}

void MessageOnlyWindow::CreateMessageWindow(const CVString& className)
{
    if (m_hWindow)
        return;
    // A window that somebody else destroyed has left its class behind.
    DestroyMessageWindow();

    const win32::ActivationScope scope;
    m_csClassName = className;
    if (RegisterWindowClass(className))
        m_hWindow =
            ::CreateWindowExW(0, className, nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, win32::ThisModule(), this);
    else
        m_csClassName.Empty();
}

void MessageOnlyWindow::DestroyMessageWindow()
{
    // Another thread's window survives the attempt, and must not keep pointing here.
    if (m_hWindow && !::DestroyWindow(m_hWindow))
        ::RemovePropW(m_hWindow, kszObjectProperty);
    m_hWindow = nullptr;

    if (!m_csClassName.IsEmpty())
        ::UnregisterClassW(m_csClassName, win32::ThisModule());
    m_csClassName.Empty();
}

bool MessageOnlyWindow::IsMessageWindowActive() const
{
    return m_hWindow != nullptr;
}

bool MessageOnlyWindow::RegisterWindowClass(const CVString& className)
{
    WNDCLASSEXW windowClass{.cbSize = sizeof(windowClass),
                            .lpfnWndProc = WindowProcedure,
                            .hInstance = win32::ThisModule(),
                            .lpszClassName = className};
    if (::RegisterClassExW(&windowClass))
        return true;
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS &&
           ::GetClassInfoExW(win32::ThisModule(), className, &windowClass) &&
           windowClass.lpfnWndProc == WindowProcedure;
}

LRESULT CALLBACK MessageOnlyWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
try
{
    if (message == WM_NCCREATE)
        ::SetPropW(window, kszObjectProperty, reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    auto* object = static_cast<MessageOnlyWindow*>(::GetPropW(window, kszObjectProperty));
    if (!object)
        return ::DefWindowProcW(window, message, wParam, lParam);

    if (message == WM_NCDESTROY)
    {
        ::RemovePropW(window, kszObjectProperty);
        object->m_hWindow = nullptr;
    }
    return object->HandleMessage(window, message, wParam, lParam);
}
catch (...)
{
    return 0;
}
