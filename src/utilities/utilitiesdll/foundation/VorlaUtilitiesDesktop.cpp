// VorlaUtilities: the clipboard, and drawing a bitmap with a transparent colour.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <cstring>
#include <cwchar>

namespace
{

using UniqueGlobal = win32::Unique<HGLOBAL, ::GlobalFree>;

// Empty when there is no memory.
UniqueGlobal MovableCopyOf(const wchar_t* text)
{
    const size_t size = (std::wcslen(text) + 1) * sizeof(wchar_t);
    UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, size));
    void* const bytes = memory ? ::GlobalLock(memory.Get()) : nullptr;
    if (!bytes)
        return {};
    std::memcpy(bytes, text, size);
    ::GlobalUnlock(memory.Get());
    return memory;
}

} // namespace

int VorlaUtilities::PutStringOnClipboard(const wchar_t* text, HWND owner)
{
    if (!::OpenClipboard(owner))
        return FALSE;
    const win32::ScopeExit close([] { ::CloseClipboard(); });
    if (!::EmptyClipboard())
        return FALSE;

    UniqueGlobal memory = MovableCopyOf(text ? text : L"");
    if (!memory || !::SetClipboardData(CF_UNICODETEXT, memory.Get()))
        return FALSE;
    memory.Release(); // Now the clipboard's.
    return TRUE;
}

void VorlaUtilities::DrawTransparentBmp(HDC dc, HWND window, HBITMAP bitmap, HWND target,
                                        unsigned long transparentColour, int stretch)
{
    RECT client{};
    RECT frame{};
    RECT place{};
    BITMAP picture{};
    const win32::Unique<HDC, ::DeleteDC> source(::CreateCompatibleDC(dc));
    if (!source || !::GetClientRect(window, &client) || !::GetWindowRect(window, &frame) ||
        !::GetWindowRect(target, &place) || !::GetObjectW(bitmap, sizeof(picture), &picture))
        return;

    // The side and bottom borders are not allowed for: callers' layouts count on that.
    const POINT origin{frame.left, frame.bottom - client.bottom};
    const SIZE size =
        stretch ? SIZE{place.right - place.left, place.bottom - place.top} : SIZE{picture.bmWidth, picture.bmHeight};
    const HGDIOBJ previous = ::SelectObject(source.Get(), bitmap);
    ::TransparentBlt(dc, place.left - origin.x, place.top - origin.y, size.cx, size.cy, source.Get(), 0, 0,
                     picture.bmWidth, picture.bmHeight, transparentColour);
    ::SelectObject(source.Get(), previous);
}

void VorlaUtilities::DrawTransparentBmp(HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                                        int stretch)
{
    if (const HDC dc = ::GetDC(window))
    {
        DrawTransparentBmp(dc, window, bitmap, target, transparentColour, stretch);
        ::ReleaseDC(window, dc);
    }
}
