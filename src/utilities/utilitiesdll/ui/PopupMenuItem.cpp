#include "utilities/utilitiesdll/ui/PopupMenuItem.h"

#include "utilities/utilitiesdll/text/TextResourceLoader.h"
#include "utilities/utilitiesdll/ui/internal/Drawing.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <array>
#include <oleacc.h>

// The item's data in the menu. Screen readers look for its first member there.
struct PopupMenuItem::Record
{
    MSAAMENUINFO accessibility;
    const PopupMenuItem* item;
};

namespace
{

// From the item's left edge and its middle line.
using Stroke = std::array<POINT, 3>;
constexpr Stroke koCheckMark{{{3, 0}, {5, 2}, {10, -3}}};
constexpr Stroke koMirroredCheckMark{{{1, -2}, {5, 2}, {9, 0}}};
constexpr int kanStrokeOffsets[] = {-1, 0, 1};

void ChooseColours(HDC context, UINT state)
{
    if (state & ODS_GRAYED)
    {
        ::SetTextColor(context, ::GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    const bool highlighted = state & ODS_SELECTED;
    ::SetTextColor(context, ::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    ::SetBkColor(context, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
}

// In the colour of the text.
void DrawCheckMark(HDC context, const RECT& item)
{
    const win32::Unique<HPEN, ::DeleteObject> pen(::CreatePen(PS_SOLID, 1, ::GetTextColor(context)));
    const SelectedObject selectedPen(context, pen.Get());
    const LONG middle = item.top + (item.bottom - item.top) / 2;
    for (const int offset : kanStrokeOffsets)
    {
        Stroke stroke = TextResourceLoader::IsRightToLeftLanguage() ? koMirroredCheckMark : koCheckMark;
        for (POINT& point : stroke)
            point = {item.left + point.x, middle + offset + point.y};
        ::Polyline(context, stroke.data(), stroke.size());
    }
}

} // namespace

PopupMenuItem::PopupMenuItem(HMENU menu, const PopupMenuData* entry, HFONT font, int menuId, unsigned int state)
    : m_hMenu(menu), m_poEntry(entry), m_hFont(font), m_nMenuId(menuId), m_uState(state)
{
}

PopupMenuItem::~PopupMenuItem() = default;

void PopupMenuItem::appendMenu()
{
    createMenuItemStruct();
    ::AppendMenuW(m_hMenu, m_uState | MF_OWNERDRAW, m_nMenuId, reinterpret_cast<const wchar_t*>(m_poRecord.get()));
    ::SetMenuItemBitmaps(m_hMenu, m_nMenuId, MF_BYCOMMAND, nullptr, nullptr);
}

void PopupMenuItem::createMenuItemStruct()
{
    // A record that the menu already points to stays where it is.
    if (!m_poRecord)
        m_poRecord = std::make_unique<Record>();
    const CVString& text = m_poEntry->m_csText;
    *m_poRecord = {
        {static_cast<DWORD>(MSAA_MENU_SIG), static_cast<DWORD>(text.GetLength()), text.GetLpwstrForReadingOnly()},
        this};
}

bool PopupMenuItem::HoldsItemData(ULONG_PTR itemData) const
{
    return m_poRecord && itemData == reinterpret_cast<ULONG_PTR>(m_poRecord.get());
}

CVString PopupMenuItem::getDisplayString() const
{
    return m_poEntry->getDisplayString();
}

int PopupMenuItem::getMenuId() const
{
    return m_nMenuId;
}

HFONT PopupMenuItem::getDialogFont() const
{
    return m_hFont;
}

const PopupMenuData* PopupMenuItem::getMenuItemData(int menuId) const
{
    return menuId == m_nMenuId ? m_poEntry : nullptr;
}

int PopupMenuItem::getTextSpacing() const
{
    return 0;
}

int PopupMenuItem::getDisplayWidth(HWND window) const
{
    const WindowContext context(window);
    const SelectedObject font(context.Get(), m_hFont);
    const auto extent = font ? TextExtent(context.Get(), getDisplayString()) : std::nullopt;
    if (!extent)
        return 0;

    // Both ends are converted, since a mirrored context counts from the window's other side.
    POINT ends[] = {{0, 0}, {extent->cx + ::GetSystemMetrics(SM_CXMENUCHECK), 0}};
    ::LPtoDP(context.Get(), ends, std::size(ends));
    return std::abs(ends[1].x - ends[0].x);
}

int PopupMenuItem::getCheckWidth(const DRAWITEMSTRUCT* request) const
{
    constexpr int knGapsPerDigit = 3;
    return ::GetSystemMetrics(SM_CXMENUCHECK) + TextExtent(request->hDC, L"0").value_or(SIZE{}).cx / knGapsPerDigit;
}

void PopupMenuItem::drawItem(HWND, const DRAWITEMSTRUCT* request) const
{
    if (request->CtlType != ODT_MENU || !(request->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    const HDC context = request->hDC;
    const SelectedObject font(context, m_hFont);
    if (!font)
        return;

    const win32::ScopeExit restoreColours([context, text = ::GetTextColor(context), back = ::GetBkColor(context)] {
        ::SetTextColor(context, text);
        ::SetBkColor(context, back);
    });
    ChooseColours(context, request->itemState);

    const RECT& place = request->rcItem;
    const CVString text = getDisplayString();
    ::ExtTextOutW(context, place.left + getCheckWidth(request), place.top, ETO_OPAQUE, &place, text, text.GetLength(),
                  nullptr);
    if (m_uState & MF_CHECKED)
        DrawCheckMark(context, place);
}
