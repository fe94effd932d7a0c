#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "utilities/utilitiesdll/ui/CActivityIndicator.h"
#include "utilities/utilitiesdll/ui/ListViewBase.h"

namespace
{

using testing::ElementsAre;

constexpr int knId = 1001;

class ListView : public testing::Test
{
protected:
    ListView()
    {
        list.insertColumn(0, 40, L"Number", 0);
        list.insertColumn(1, 90, L"Name", 0);
    }

    HWND Control() const { return ::GetDlgItem(dialog, knId); }

    // Each row's image is the place at which it was added.
    void Add(const CVString& name, long long value = 0)
    {
        const int image = list.getItemCount();
        list.changeRowData(value ? list.insertRowLparam(value, image) : list.insertRow(image), 1, name);
    }

    // The image and the value of each row.
    std::vector<std::pair<int, long long>> Rows() const
    {
        std::vector<std::pair<int, long long>> rows;
        for (LVITEMW item{.mask = LVIF_PARAM}; list.getItem(&item); ++item.iItem)
            rows.emplace_back(list.getItemImageIndex(item.iItem), item.lParam);
        return rows;
    }

    TestDialog dialog;
    ListViewBase list{dialog, knId, dialog.Font(), {10, 20}, {150, 60}, true, LVS_EDITLABELS, false};
};

TEST_F(ListView, IsCreatedInDialogUnitsWithItsStyles)
{
    RECT place = WindowRect(Control());
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place, dialog.ToPixels({10, 20, 160, 80}));
    constexpr LONG klAlways = WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    EXPECT_EQ(::GetWindowLongW(Control(), GWL_STYLE), klAlways | WS_VISIBLE | LVS_EDITLABELS | LVS_NOSORTHEADER);
    EXPECT_EQ(ListView_GetExtendedListViewStyle(Control()), DWORD{LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT});
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(Control(), WM_GETFONT, 0, 0)), dialog.Font());
    {
        const ListViewBase hidden(dialog, knId + 1, nullptr, {}, {9, 9}, false, 0, true);
        EXPECT_EQ(::GetWindowLongW(::GetDlgItem(dialog, knId + 1), GWL_STYLE), klAlways);
    }
    EXPECT_EQ(::GetDlgItem(dialog, knId + 1), nullptr);
}

TEST_F(ListView, WithoutAControlEverythingFails)
{
    ListViewBase none(nullptr, knId, nullptr, {}, {9, 9}, true, 0, true);
    EXPECT_EQ(none.getColumnCount(), -1);
    EXPECT_EQ(none.insertRow(0), -1);
    EXPECT_EQ(none.FindItem(0), -1);
    EXPECT_FALSE(none.setImageList(nullptr, 0));
    none.SortListView(0, false);
}

TEST_F(ListView, SizesColumnsByPixelsPercentageOrHeader)
{
    list.insertColumn(2, -1, L"Half", 50);
    list.insertColumn(3, -1, L"A header that is a good deal longer", 0);
    ASSERT_GT(list.getTotalViewWidth(), 1);
    EXPECT_EQ(list.listViewGetColumnWidth(1), 90);
    EXPECT_EQ(list.listViewGetColumnWidth(2), list.getTotalViewWidth() / 2);
    const int fitted = list.listViewGetColumnWidth(3);
    ListView_SetColumnWidth(Control(), 3, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(fitted, ListView_GetColumnWidth(Control(), 3));

    EXPECT_FALSE(list.listViewDeleteColumn(0));
    EXPECT_TRUE(list.listViewDeleteColumn(2));
    EXPECT_EQ(list.getColumnCount(), 3);
}

TEST_F(ListView, FitsAColumnToItsLongestTextInTheDefaultFont)
{
    list.setColumnWidthToDisplayLongestText(1);
    EXPECT_EQ(list.listViewGetColumnWidth(1), 90);
    for (const wchar_t* name : {L"iiiiiiii", L"WWWWW", L"x"})
        Add(name);
    list.setColumnWidthToDisplayLongestText(1);
    SIZE widest{};
    ::GetTextExtentPoint32W(::GetDC(Control()), L"WWWWW", 5, &widest);
    EXPECT_EQ(list.listViewGetColumnWidth(1), widest.cx);
}

TEST_F(ListView, KeepsRowsWithTheirTextsImagesAndValues)
{
    constexpr long long kllWide = 0x1234'5678'9ABC;
    Add(L"first");
    Add(L"second", kllWide);
    EXPECT_EQ(list.addListViewItemLparam(0, 5, 7), 0);
    EXPECT_THAT(Rows(), ElementsAre(std::pair{7, 5}, std::pair{0, 0}, std::pair{1, kllWide}));
    EXPECT_EQ(list.FindItem(kllWide), 2);
    EXPECT_EQ(list.FindItem(6), -1);

    CVString text;
    EXPECT_TRUE(list.getRowData(2, 1, text, 4));
    EXPECT_EQ(text, L"sec");
    EXPECT_FALSE(list.getRowData(3, 1, text, 4));
    EXPECT_EQ(text, L"");

    RECT row{};
    RECT cell{};
    EXPECT_TRUE(list.getItemRect(1, &row, false) && list.getCellRect(1, 1, &cell, false));
    EXPECT_EQ(cell, (RECT{row.left + 40, row.top, row.right, row.bottom}));

    list.setExtendedListViewStyle(true);
    ListView_SetCheckState(Control(), 1, TRUE);
    EXPECT_TRUE(list.deleteData(0));
    EXPECT_TRUE(list.getCheckState(Control(), 0));
    EXPECT_FALSE(list.getCheckState(Control(), 1));
}

TEST_F(ListView, SelectsFocusesAndScrolls)
{
    for (int value = 100; value < 140; ++value)
        Add(L"", value);
    list.selectItem(1);
    list.listViewSetSelectionMark(30);
    EXPECT_EQ(ListView_GetSelectionMark(Control()), 30);
    EXPECT_TRUE(list.itemHasFocus(30));
    EXPECT_EQ(list.getSelectedItemCount(), 2);
    EXPECT_EQ(list.getSelection(1), 1);
    EXPECT_EQ(list.getItemParamSelection(2), 130);
    EXPECT_EQ(list.getSelection(40), -1);
    EXPECT_EQ(list.getItemParamSelection(31), 0);

    list.deselectItem(1);
    list.setFocusOnItem(2);
    EXPECT_EQ(list.getSelection(0), 30);
    list.clearSelection();
    EXPECT_EQ(list.getSelectedItemCount(), 0);
    EXPECT_FALSE(list.itemHasFocus(2));

    list.listViewEnsureVisible(39, false);
    EXPECT_GT(ListView_GetTopIndex(Control()), 20);
    list.listViewScroll(0, -10000);
    EXPECT_EQ(ListView_GetTopIndex(Control()), 0);
}

TEST_F(ListView, RecognisesSelectionChangesAndDoubleClicksOnRows)
{
    Add(L"row");
    int recognised = 0;
    dialog.OnMessage([&](UINT message, WPARAM wParam, LPARAM lParam) {
        recognised += list.processWindowsMessage(dialog, message, wParam, lParam);
        return false;
    });
    list.setFocusOnItem(0);
    list.changeRowData(0, 0, L"changed");
    EXPECT_EQ(recognised, 0);
    list.selectItem(0);
    list.deselectItem(0);
    EXPECT_EQ(recognised, 2);
    dialog.OnMessage(nullptr);

    const auto doubleClick = [&](HWND sender, int row) {
        const NMITEMACTIVATE click{.hdr = {sender, knId, static_cast<UINT>(NM_DBLCLK)}, .iItem = row};
        return list.processWindowsMessage(dialog, WM_NOTIFY, knId, reinterpret_cast<LPARAM>(&click));
    };
    EXPECT_TRUE(doubleClick(Control(), 0));
    EXPECT_FALSE(list.processWindowsMessage(dialog, WM_COMMAND, 0, 0));
    EXPECT_TRUE(list.isRowDoubleClick());
    EXPECT_FALSE(doubleClick(Control(), -1));
    EXPECT_FALSE(list.isRowDoubleClick());
    EXPECT_FALSE(doubleClick(ListView_GetHeader(Control()), 0));
    EXPECT_FALSE(doubleClick(nullptr, 0)) << "a sender that is no window is not known to be a list view";
}

TEST_F(ListView, SortsRowsWhoseValuesRepeatAndKeepsTheValues)
{
    Add(L"[b]");
    Add(L"d");
    Add(L"A", 1);
    Add(L"c", 1);
    Add(L"[B]b", 2);
    std::vector<std::pair<int, long long>> sorted{{2, 1}, {0, 0}, {4, 2}, {3, 1}, {1, 0}};
    list.selectItem(3);
    list.SortListView(1, false);
    EXPECT_EQ(Rows(), sorted);
    list.SortListView(1, true);
    std::ranges::reverse(sorted);
    EXPECT_EQ(Rows(), sorted);
    EXPECT_EQ(list.getSelection(0), 1);
}

TEST_F(ListView, SortsByTheFirst49CharactersAndLeavesUniqueValuesAlone)
{
    Add(CVString(L'x', 49) + L'b', 1);
    Add(CVString(L'x', 49) + L'a', 2);
    Add(CVString(L'x', 48) + L'a', 3);
    dialog.OnMessage([](UINT message, WPARAM, LPARAM lParam) {
        EXPECT_FALSE(message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED);
        return false;
    });
    list.SortListView(1, false);
    EXPECT_THAT(Rows(), ElementsAre(std::pair{2, 3}, std::pair{0, 1}, std::pair{1, 2}));
}

TEST(CommonControls, AreMadeInsideTheLibrarysActivationContext)
{
    static std::vector<bool> s_vbRedirected;
    const HOOKPROC record = [](int code, WPARAM, LPARAM) -> LRESULT {
        ACTCTX_SECTION_KEYED_DATA found{.cbSize = sizeof(found)};
        if (code == HCBT_CREATEWND)
            s_vbRedirected.push_back(::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                                                L"comctl32.dll", &found));
        return 0;
    };
    const HHOOK hook = ::SetWindowsHookExW(WH_CBT, record, nullptr, ::GetCurrentThreadId());
    const TestDialog dialog;
    EXPECT_THAT(std::exchange(s_vbRedirected, {}), testing::Contains(false));

    const auto allInside = testing::AllOf(testing::Contains(true), testing::Each(true));
    const ListViewBase list(dialog, knId, nullptr, {}, {9, 9}, true, 0, true);
    EXPECT_THAT(std::exchange(s_vbRedirected, {}), allInside);

    CActivityIndicator indicator(nullptr, 0);
    const auto stopAtOnce = SWAP_IMPORT(SetEvent, [&](HANDLE) { return indicator.StopActivity(), TRUE; });
    indicator.StartModalActivityWindow(L"", L"", 0, 1);
    EXPECT_THAT(s_vbRedirected, allInside);
    ::UnhookWindowsHookEx(hook);
}

} // namespace
