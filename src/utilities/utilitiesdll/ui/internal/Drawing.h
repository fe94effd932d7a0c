#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <optional>
#include <windows.h>

// A window's device context for the length of a scope; null when it cannot be had.
class WindowContext
{
public:
    explicit WindowContext(HWND window) : m_hWindow(window), m_hContext(::GetDC(window)) {}
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    ~WindowContext()
    {
        if (m_hContext)
            ::ReleaseDC(m_hWindow, m_hContext);
    }

    HDC Get() const { return m_hContext; }

private:
    HWND m_hWindow;
    HDC m_hContext;
};

// Selects a font or a pen into a device context for the length of a scope.
class SelectedObject
{
public:
    SelectedObject(HDC context, HGDIOBJ object) : m_hContext(context), m_hPrevious(::SelectObject(context, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    ~SelectedObject()
    {
        if (m_hPrevious)
            ::SelectObject(m_hContext, m_hPrevious);
    }

    // False when the context or the object is not valid.
    explicit operator bool() const { return m_hPrevious != nullptr; }

private:
    HDC m_hContext;
    HGDIOBJ m_hPrevious;
};

// The size of a text in the context's current font.
inline std::optional<SIZE> TextExtent(HDC context, const CVString& text)
{
    SIZE size{};
    return ::GetTextExtentPoint32W(context, text, text.GetLength(), &size) ? std::optional(size) : std::nullopt;
}
