#pragma once

#include <functional>
#include <windows.h>

// An empty, real dialog of 200 by 120 units in the shell font, for a test to put controls and menus on.
class TestDialog
{
public:
    // True for a message that it has handled.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit TestDialog(DWORD style = WS_POPUP | WS_CAPTION, HWND parent = nullptr, DWORD extendedStyle = 0);
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;
    ~TestDialog();

    operator HWND() const { return m_hWindow; }
    HFONT Font() const;
    RECT ToPixels(RECT units) const;
    void OnMessage(Handler handler) { m_oHandler = std::move(handler); }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_oHandler;
    HWND m_hWindow;
};

RECT WindowRect(HWND window);

inline bool operator==(const RECT& left, const RECT& right)
{
    return ::EqualRect(&left, &right);
}
