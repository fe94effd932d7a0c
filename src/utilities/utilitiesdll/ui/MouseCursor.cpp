#include "utilities/utilitiesdll/ui/MouseCursor.h"

MouseCursor::MouseCursor(const wchar_t* name, HINSTANCE module) : m_hPrevious(::GetCursor())
{
    if (const HCURSOR cursor = m_hPrevious ? ::LoadCursorW(module, name) : nullptr)
        m_hPrevious = ::SetCursor(cursor);
}

MouseCursor::~MouseCursor()
{
    if (m_hPrevious)
        ::SetCursor(m_hPrevious);
}
