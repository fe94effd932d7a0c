#include "utilities/utilitiesdll/ui/PopupMenu.h"

#include "utilities/utilitiesdll/ui/DialogConversion.h"
#include "utilities/utilitiesdll/ui/internal/Drawing.h"

#include <algorithm>
#include <utility>

namespace
{

unsigned int StateOf(const PopupMenuData& entry)
{
    return (entry.isSelected() ? MF_CHECKED : MF_UNCHECKED) |
           (entry.isEnabled() ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
}

POINT DialogUnitsToScreen(HWND dialog, POINT units)
{
    DialogConversion conversion;
    conversion.initDialogConversions(dialog);
    const SIZE offset = conversion.dialogUnitsToPixels(SIZE{units.x, units.y});
    POINT point{offset.cx, offset.cy};
    ::MapWindowPoints(dialog, HWND_DESKTOP, &point, 1);
    return point;
}

} // namespace

PopupMenu::PopupMenu(HWND owner, HFONT font) : m_hOwner(owner), m_hFont(font) {}

PopupMenu::~PopupMenu()
{
    doCleanup();
}

void PopupMenu::initialize(const std::vector<PopupMenuData*>& entries, int firstId)
{
    m_nFirstId = firstId;
    doCleanup();
    m_hMenu = ::CreatePopupMenu();
    if (!m_hMenu)
        return;

    int nextId = firstId;
    for (const PopupMenuData* entry : entries)
    {
        if (entry->isSeparator())
        {
            ::AppendMenuW(m_hMenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        m_vpoItems.push_back(std::make_unique<PopupMenuItem>(m_hMenu, entry, m_hFont, nextId++, StateOf(*entry)));
        m_vpoItems.back()->appendMenu();
    }
    m_nLastId = nextId;
}

const PopupMenuData* PopupMenu::displayMenu(POINT point, bool inScreenCoordinates)
{
    if (!inScreenCoordinates)
        point = DialogUnitsToScreen(m_hOwner, point);
    const int chosen = ::TrackPopupMenuEx(m_hMenu, TPM_RETURNCMD, point.x, point.y, m_hOwner, nullptr);
    return chosen == 0 ? nullptr : getMenuItemData(chosen);
}

template <class Request>
bool PopupMenu::IsForOwnItem(WPARAM control, const Request* request) const
{
    if (control != 0 || !request || request->CtlType != ODT_MENU)
        return false;
    // The menus of one window may share ids, and the data of another's item is no record of ours.
    const PopupMenuItem* item = findItem(request->itemID);
    return item && item->HoldsItemData(request->itemData);
}

bool PopupMenu::measureItem(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!IsForOwnItem(wParam, request))
        return false;

    request->itemWidth = getDisplayWidth(m_hOwner, request->itemID);
    const WindowContext context(m_hOwner);
    const SelectedObject font(context.Get(), m_hFont);
    if (const auto letter = font ? TextExtent(context.Get(), L"O") : std::nullopt)
        request->itemHeight = letter->cy + 1;
    return true;
}

bool PopupMenu::drawItem(WPARAM wParam, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!IsForOwnItem(wParam, request))
        return false;

    findItem(request->itemID)->drawItem(m_hOwner, request);
    return true;
}

const PopupMenuData* PopupMenu::getMenuItemData(int menuId) const
{
    const PopupMenuItem* item = findItem(menuId);
    return item ? item->getMenuItemData(menuId) : nullptr;
}

bool PopupMenu::containsMenuItem(int menuId) const
{
    return m_nFirstId <= menuId && menuId <= m_nLastId;
}

int PopupMenu::getDisplayWidth(HWND window, int menuId) const
{
    const PopupMenuItem* item = findItem(menuId);
    return item ? item->getDisplayWidth(window) : 0;
}

HMENU PopupMenu::getMenuHandle() const
{
    return m_hMenu;
}

bool PopupMenu::getHasPopupMenuItem() const
{
    return false;
}

PopupMenuItem* PopupMenu::findItem(int menuId) const
{
    const auto item = std::ranges::find(m_vpoItems, menuId, &PopupMenuItem::getMenuId);
    return item == m_vpoItems.end() ? nullptr : item->get();
}

void PopupMenu::doCleanup()
{
    if (m_hMenu)
        ::DestroyMenu(std::exchange(m_hMenu, nullptr));
    m_vpoItems.clear();
}
