#include "support/TestDialog.h"

#include <stdexcept>

TestDialog::TestDialog(DWORD style, HWND parent, DWORD extendedStyle)
{
    const struct alignas(DWORD)
    {
        DLGTEMPLATE header;
        WORD noMenuClassOrTitle[3]{};
        WORD points = 8;
        wchar_t font[13] = L"MS Shell Dlg";
    } layout{{.style = style | DS_SETFONT, .dwExtendedStyle = extendedStyle, .x = 30, .y = 20, .cx = 200, .cy = 120}};
    m_hWindow = ::CreateDialogIndirectW(nullptr, &layout.header, parent, Procedure);
    if (!m_hWindow)
        throw std::runtime_error("the dialog was not created");
    ::SetWindowLongPtrW(m_hWindow, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
}

TestDialog::~TestDialog()
{
    m_oHandler = nullptr;
    ::DestroyWindow(m_hWindow);
}

HFONT TestDialog::Font() const
{
    return reinterpret_cast<HFONT>(::SendMessageW(m_hWindow, WM_GETFONT, 0, 0));
}

RECT TestDialog::ToPixels(RECT units) const
{
    ::MapDialogRect(m_hWindow, &units);
    return units;
}

INT_PTR CALLBACK TestDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* dialog = reinterpret_cast<TestDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    return dialog && dialog->m_oHandler && dialog->m_oHandler(message, wParam, lParam);
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}
