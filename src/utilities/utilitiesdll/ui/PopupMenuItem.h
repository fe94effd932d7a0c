#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/ui/PopupMenuData.h"

#include <memory>
#include <windows.h>

// An owner-drawn item of a menu. Its entry must live, with its text unchanged, for as long as the menu does.
class Q4UTIL_API PopupMenuItem
{
public:
    // The state is made of AppendMenuW's MF_GRAYED, MF_DISABLED and MF_CHECKED.
    PopupMenuItem(HMENU menu, const PopupMenuData* entry, HFONT font, int menuId, unsigned int state);
    PopupMenuItem(const PopupMenuItem&) = delete;
    PopupMenuItem& operator=(const PopupMenuItem&) = delete;
    ~PopupMenuItem();

    void appendMenu();

    CVString getDisplayString() const;
    int getMenuId() const;
    HFONT getDialogFont() const;
    // Null unless the id is this item's.
    const PopupMenuData* getMenuItemData(int menuId) const;

    // In pixels, with room for the check mark; 0 when the text cannot be measured.
    int getDisplayWidth(HWND window) const;
    // The check mark is mirrored when the calling thread's language runs from right to left.
    void drawItem(HWND window, const DRAWITEMSTRUCT* request) const;

protected:
    int getTextSpacing() const;
    int getCheckWidth(const DRAWITEMSTRUCT* request) const;

private:
    friend class PopupMenu;
    struct Record;

    void createMenuItemStruct();
    // Whether a request's item data is this item's record, which the menu was given.
    bool HoldsItemData(ULONG_PTR itemData) const;

    HMENU m_hMenu;
    const PopupMenuData* m_poEntry;
    HFONT m_hFont;
    int m_nMenuId;
    unsigned int m_uState;
    std::unique_ptr<Record> m_poRecord;
};
