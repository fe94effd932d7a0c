#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// A hidden window that hands its messages to a derived class. It belongs to the thread that creates the window.
class Q4UTIL_API MessageOnlyWindow
{
public:
    MessageOnlyWindow() = default;
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;
    // Destroys the window without telling the handler, whose object is gone by then.
    virtual ~MessageOnlyWindow();

    // Gets every message from WM_NCCREATE to WM_NCDESTROY, and passes those it does not want to DefWindowProcW.
    // When it throws, the message is answered with 0.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // Does nothing when there is a window already, or when the name is that of somebody else's class.
    void CreateMessageWindow(const CVString& className);
    void DestroyMessageWindow();
    bool IsMessageWindowActive() const;

protected:
    HWND m_hWindow = nullptr;

private:
    static bool RegisterWindowClass(const CVString& className);
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CVString m_csClassName;
};
