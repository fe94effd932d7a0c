#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/ui/PopupMenuData.h"
#include "utilities/utilitiesdll/ui/PopupMenuItem.h"

#include <memory>
#include <vector>
#include <windows.h>

// A context menu that is drawn in a dialog's font. The owner window passes WM_MEASUREITEM and WM_DRAWITEM on to it.
// It belongs to the owner's thread.
class Q4UTIL_API PopupMenu
{
public:
    PopupMenu(HWND owner, HFONT font);
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu();

    // Builds the menu anew. The entries other than separators get the command ids from firstId upwards; they must
    // live, with their texts unchanged, for as long as the menu does.
    void initialize(const std::vector<PopupMenuData*>& entries, int firstId);
    // Returns the chosen entry; null when the menu was dismissed, or for the command id 0. A point that is not in
    // screen coordinates is in the owner's dialog units.
    const PopupMenuData* displayMenu(POINT point, bool inScreenCoordinates);

    // False for a request that is not about an item of this menu.
    bool measureItem(WPARAM wParam, LPARAM lParam);
    bool drawItem(WPARAM wParam, LPARAM lParam);

    // Null when no item has the command id.
    const PopupMenuData* getMenuItemData(int menuId) const;
    // True for the id after the last item's too.
    bool containsMenuItem(int menuId) const;
    // 0 when no item has the command id.
    int getDisplayWidth(HWND window, int menuId) const;
    HMENU getMenuHandle() const;
    // Always false: no item opens a further menu.
    bool getHasPopupMenuItem() const;

protected:
    PopupMenuItem* findItem(int menuId) const;
    void doCleanup();

private:
    static constexpr int knDefaultFirstId = 100000;

    template <class Request>
    bool IsForOwnItem(WPARAM control, const Request* request) const;

    HWND m_hOwner;
    HFONT m_hFont;
    HMENU m_hMenu = nullptr;
    std::vector<std::unique_ptr<PopupMenuItem>> m_vpoItems;
    int m_nFirstId = knDefaultFirstId;
    int m_nLastId = -1;
};
