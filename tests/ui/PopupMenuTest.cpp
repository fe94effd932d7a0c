#include "utilities/utilitiesdll/ui/PopupMenu.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "support/Texts.h"

#include <oleacc.h>

namespace
{

constexpr int knFirstId = 100000;
constexpr COLORREF kuUntouched = RGB(1, 2, 3);
constexpr COLORREF kuEarlierBackground = RGB(4, 5, 6);
constexpr RECT koItem{10, 4, 150, 24};
constexpr POINT koTipOfMark{koItem.left + 9, 11};
constexpr POINT koTipOfMirroredMark{koItem.left + 1, 11};
constexpr POINT koFarCorner{koItem.right - 1, koItem.bottom - 1};

// A bitmap to draw items on.
class Canvas
{
public:
    Canvas()
    {
        const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), 160, 30, 1, 32}};
        m_hBitmap = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, nullptr, nullptr, 0);
        ::SelectObject(m_hContext, m_hBitmap);
        ::SetPixel(m_hContext, koFarCorner.x, koFarCorner.y, kuUntouched);
        ::SetBkColor(m_hContext, kuEarlierBackground);
    }

    ~Canvas()
    {
        ::DeleteDC(m_hContext);
        ::DeleteObject(m_hBitmap);
    }

    operator HDC() const { return m_hContext; }
    COLORREF At(POINT point) const { return ::GetPixel(m_hContext, point.x, point.y); }

private:
    HDC m_hContext = ::CreateCompatibleDC(nullptr);
    HBITMAP m_hBitmap;
};

class Menu : public testing::Test
{
protected:
    Menu() { Build(knFirstId); }

    void Build(int firstId) { menu.initialize({&plain, &separator, &ticked, &grayed}, firstId); }

    MENUITEMINFOW InfoOf(int id) const
    {
        MENUITEMINFOW info{.cbSize = sizeof(info), .fMask = MIIM_DATA | MIIM_STATE | MIIM_FTYPE};
        ::GetMenuItemInfoW(menu.getMenuHandle(), id, FALSE, &info);
        return info;
    }

    bool Draw(const Canvas& canvas, UINT id, UINT state, UINT action = ODA_DRAWENTIRE)
    {
        const DRAWITEMSTRUCT request{ODT_MENU, 0, id, action, state, nullptr, canvas, koItem, InfoOf(id).dwItemData};
        return menu.drawItem(0, reinterpret_cast<LPARAM>(&request));
    }

    // Tracks the real menu, and types the keys once it is up.
    const PopupMenuData* Track(std::vector<WPARAM> keys)
    {
        dialog.OnMessage([&](UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_ENTERIDLE)
            {
                for (const WPARAM key : std::exchange(keys, {}))
                    ::PostMessageW(dialog, WM_KEYDOWN, key, 0);
            }
            const bool drawn = message == WM_DRAWITEM && menu.drawItem(wParam, lParam);
            const bool measured = message == WM_MEASUREITEM && menu.measureItem(wParam, lParam);
            drawnItems += drawn;
            measuredItems += measured;
            return drawn || measured;
        });
        const PopupMenuData* chosen = menu.displayMenu({5, 5}, false);
        dialog.OnMessage(nullptr);
        return chosen;
    }

    PopupMenuData plain{1, L"Plain", false, true};
    PopupMenuData separator{false};
    PopupMenuData ticked{2, L"Ticked", true, true};
    PopupMenuData grayed{3, L"Grayed and ticked", true, false};
    TestDialog dialog;
    PopupMenu menu{dialog, dialog.Font()};
    int drawnItems = 0;
    int measuredItems = 0;
};

TEST_F(Menu, NumbersItsItemsAndTellsScreenReadersTheirTexts)
{
    EXPECT_EQ(::GetMenuItemCount(menu.getMenuHandle()), 4);
    EXPECT_TRUE(::GetMenuState(menu.getMenuHandle(), 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(InfoOf(knFirstId).fState, 0u);
    EXPECT_EQ(InfoOf(knFirstId + 2).fState, UINT{MF_CHECKED | MF_GRAYED | MF_DISABLED});
    EXPECT_EQ(menu.getMenuItemData(knFirstId + 1), &ticked);
    EXPECT_EQ(menu.getMenuItemData(knFirstId + 3), nullptr);
    EXPECT_TRUE(menu.containsMenuItem(knFirstId + 3));
    EXPECT_FALSE(menu.containsMenuItem(knFirstId + 4) || menu.containsMenuItem(knFirstId - 1));
    EXPECT_FALSE(PopupMenu(dialog, nullptr).containsMenuItem(knFirstId));

    const auto& record = *reinterpret_cast<const MSAAMENUINFO*>(InfoOf(knFirstId + 1).dwItemData);
    EXPECT_EQ(record.dwMSAASignature, 0xAA0DF00D);
    EXPECT_EQ(CVString(record.pszWText, record.cchWText), L"Ticked");

    const HMENU first = menu.getMenuHandle();
    Build(7);
    EXPECT_FALSE(::IsMenu(first));
    EXPECT_EQ(menu.getMenuItemData(knFirstId), nullptr);
    EXPECT_EQ(menu.getMenuItemData(7), &plain);
}

TEST_F(Menu, ReturnsTheEntryChosenByKeysOrNullWhenDismissed)
{
    EXPECT_EQ(Track({VK_DOWN, VK_DOWN, VK_RETURN}), &ticked);
    EXPECT_GE(drawnItems, 3);
    EXPECT_GE(measuredItems, 3);
    EXPECT_EQ(Track({VK_DOWN, VK_ESCAPE}), nullptr);
    Build(0);
    EXPECT_EQ(Track({VK_ESCAPE}), nullptr);
}

TEST_F(Menu, OpensAtAPointInDialogUnitsOrOnTheScreen)
{
    POINT opened{};
    const auto track = SWAP_IMPORT(TrackPopupMenuEx, [&](HMENU, UINT, int x, int y, auto...) {
        return opened = {x, y}, 0;
    });
    menu.displayMenu({30, 40}, true);
    EXPECT_THAT(opened, testing::FieldsAre(30, 40));
    menu.displayMenu({30, 40}, false);
    ::ScreenToClient(dialog, &opened);
    const RECT expected = dialog.ToPixels({30, 40});
    EXPECT_THAT(opened, testing::FieldsAre(expected.left, expected.top));
}

TEST_F(Menu, MeasuresItemsInTheDialogsFontInEitherDirection)
{
    const Canvas canvas;
    ::SelectObject(canvas, dialog.Font());
    SIZE text{};
    ::GetTextExtentPoint32W(canvas, L"Ticked", 6, &text);
    const int width = text.cx + ::GetSystemMetrics(SM_CXMENUCHECK);

    MEASUREITEMSTRUCT request{ODT_MENU, 0, knFirstId + 1, 0, 0, InfoOf(knFirstId + 1).dwItemData};
    EXPECT_TRUE(menu.measureItem(0, reinterpret_cast<LPARAM>(&request)));
    EXPECT_EQ(static_cast<int>(request.itemWidth), width);
    EXPECT_EQ(static_cast<int>(request.itemHeight), text.cy + 1);
    EXPECT_EQ(menu.getDisplayWidth(TestDialog(WS_POPUP, nullptr, WS_EX_LAYOUTRTL), knFirstId + 1), width);
    EXPECT_EQ(menu.getDisplayWidth(dialog, knFirstId + 3), 0);
}

TEST_F(Menu, LeavesForeignItemsAlone)
{
    const struct
    {
        WPARAM control;
        UINT type;
        UINT id;
    } cases[] = {{0, ODT_MENU, knFirstId + 3}, {0, ODT_LISTBOX, knFirstId}, {9, ODT_MENU, knFirstId}};
    for (const auto& [control, type, id] : cases)
    {
        MEASUREITEMSTRUCT measure{type, 0, id};
        const DRAWITEMSTRUCT draw{.CtlType = type, .itemID = id, .itemData = 1};
        EXPECT_FALSE(menu.measureItem(control, reinterpret_cast<LPARAM>(&measure)));
        EXPECT_FALSE(menu.drawItem(control, reinterpret_cast<LPARAM>(&draw)));
    }

    // Another menu of the dialog numbers its items alike, but measures and draws them itself.
    PopupMenu other{dialog, dialog.Font()};
    other.initialize({&ticked}, knFirstId);
    MENUITEMINFOW info{.cbSize = sizeof(info), .fMask = MIIM_DATA};
    ASSERT_TRUE(::GetMenuItemInfoW(other.getMenuHandle(), knFirstId, FALSE, &info));
    const Canvas canvas;
    const DRAWITEMSTRUCT draw{ODT_MENU, 0, knFirstId, ODA_DRAWENTIRE, 0, nullptr, canvas, koItem, info.dwItemData};
    EXPECT_FALSE(menu.drawItem(0, reinterpret_cast<LPARAM>(&draw)));
    EXPECT_TRUE(other.drawItem(0, reinterpret_cast<LPARAM>(&draw)));
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, knFirstId, 0, 0, info.dwItemData};
    EXPECT_FALSE(menu.measureItem(0, reinterpret_cast<LPARAM>(&measure)));
    EXPECT_EQ(measure.itemWidth, 0u);
    EXPECT_TRUE(other.measureItem(0, reinterpret_cast<LPARAM>(&measure)));
}

TEST_F(Menu, DrawsInTheColoursOfTheStateAndRestoresTheContext)
{
    const struct
    {
        UINT id;
        UINT state;
        COLORREF mark;
        COLORREF background;
    } cases[] = {
        {knFirstId, 0, ::GetSysColor(COLOR_MENU), ::GetSysColor(COLOR_MENU)},
        {knFirstId + 1, 0, ::GetSysColor(COLOR_MENUTEXT), ::GetSysColor(COLOR_MENU)},
        {knFirstId + 1, ODS_SELECTED, ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT)},
        {knFirstId + 2, ODS_SELECTED | ODS_GRAYED, ::GetSysColor(COLOR_GRAYTEXT), kuEarlierBackground},
    };
    for (const auto& [id, state, mark, background] : cases)
    {
        const Canvas canvas;
        const HGDIOBJ font = ::GetCurrentObject(canvas, OBJ_FONT);
        EXPECT_TRUE(Draw(canvas, id, state, ODA_FOCUS));
        EXPECT_EQ(canvas.At(koFarCorner), kuUntouched);
        EXPECT_TRUE(Draw(canvas, id, state));
        EXPECT_EQ(canvas.At(koTipOfMark), mark) << state;
        EXPECT_EQ(canvas.At(koFarCorner), background) << state;
        EXPECT_EQ(::GetBkColor(canvas), kuEarlierBackground);
        EXPECT_EQ(::GetTextColor(canvas), RGB(0, 0, 0));
        EXPECT_EQ(::GetCurrentObject(canvas, OBJ_FONT), font);
    }
}

TEST_F(Menu, MirrorsTheCheckMarkForARightToLeftLanguage)
{
    for (const Texts texts : {Texts::English, Texts::Hebrew})
    {
        BindTexts(texts);
        const Canvas canvas;
        Draw(canvas, knFirstId + 1, 0);
        EXPECT_EQ(canvas.At(koTipOfMark) == ::GetSysColor(COLOR_MENUTEXT), texts == Texts::English);
        EXPECT_EQ(canvas.At(koTipOfMirroredMark) == ::GetSysColor(COLOR_MENUTEXT), texts == Texts::Hebrew);
    }
}

} // namespace
