#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

// A list view in report style, as a child of a dialog. A row has an image and a value of the caller's; its cells hold
// text. It belongs to the dialog's thread.
class Q4UTIL_API ListViewBase
{
public:
    static constexpr int knNoWidth = -1;

    // Position and size are in the parent's dialog units.
    ListViewBase(HWND parent, int controlId, HFONT font, POINT position, SIZE size, bool visible, long extraStyles,
                 bool sortableHeader);
    ListViewBase(const ListViewBase&) = delete;
    ListViewBase& operator=(const ListViewBase&) = delete;
    virtual ~ListViewBase();

    // ---- Columns

    // The column is that many pixels wide; with knNoWidth, that percentage of the total view width; and with a
    // percentage of 0 too, as wide as its header.
    void insertColumn(int column, int width, const CVString& header, unsigned int percentage);
    // Column 0 cannot be deleted.
    bool listViewDeleteColumn(int column);
    bool listViewGetColumnInfo(int column, LVCOLUMNW* info) const;
    int listViewGetColumnWidth(int column) const;
    // -1 when the control could not be created.
    int getColumnCount() const;
    void setColumnWidthToDisplayLongestText(int column);
    // In pixels.
    int getTotalViewWidth() const;

    // ---- Rows and cells

    // Return the index of the new row, or -1. The first two append.
    int insertRow(int image);
    int insertRowLparam(long long value, int image);
    int addListViewItemLparam(int row, const long long& value, int image);
    void changeRowData(int row, int column, const CVString& text);
    // Reads at most maximum - 1 characters of a cell. A failure empties the text.
    BOOL getRowData(int row, int column, CVString& text, int maximum) const;
    bool setItem(const LVITEMW* item);
    bool getItem(LVITEMW* item) const;
    // 0 when there is no such row.
    int getItemImageIndex(int row) const;
    bool deleteData(int row);
    bool deleteAllData();
    int getItemCount() const;
    int getSelectedItemCount() const;
    // The first row with that value, or -1.
    int FindItem(long long value) const;
    // The small icons. The control destroys them with itself unless it has LVS_SHAREIMAGELISTS.
    bool setImageList(HIMAGELIST images, int unused);
    bool getItemRect(int row, RECT* rect, bool iconOnly) const;
    bool getCellRect(int row, int column, RECT* rect, bool iconOnly) const;
    bool listViewEnsureVisible(long row, bool partlyIsEnough);
    bool listViewScroll(int horizontal, int vertical);
    void setExtendedListViewStyle(bool checkBoxes);
    static bool getCheckState(HWND listView, unsigned int row);

    // ---- Selection and focus

    // The first selected row at or after start, or -1.
    int getSelection(int start) const;
    // That row's value, or 0.
    long long getItemParamSelection(int start) const;
    bool itemHasFocus(int row) const;
    void setFocusOnItem(int row);
    void selectItem(int row);
    void deselectItem(int row);
    // Takes the focus away too.
    void clearSelection();
    // Also selects the row and gives it the focus.
    void listViewSetSelectionMark(long row);

    // ---- Notifications

    // For the dialog to call with its messages. True for a double click on a row, or a change of a row's selection,
    // in any of its list views.
    bool processWindowsMessage(HWND dialog, unsigned int message, WPARAM wParam, LPARAM lParam);
    // Whether the last notification was a double click on a row.
    bool isRowDoubleClick() const;

    // ---- Sorting

    // By the first 49 characters of the column, without regard to case and square brackets. A row whose value repeats
    // an earlier row's has another one during the call, which the dialog hears of as a change of LVIF_PARAM.
    void SortListView(int column, bool descending);

protected:
    int addListViewItem(int row, int image);

    HWND m_hListView = nullptr;
    int m_nTotalViewWidth = 0;
    int m_nInsertedColumns = 0;
    bool m_bRowDoubleClick = false;

private:
    // With any mixture of numbers and pointers as parameters.
    template <class First = int, class Second = int>
    LRESULT Send(UINT message, First wParam = 0, Second lParam = 0) const;
    void SetColumnWidth(int column, int width);
    void SetState(int row, UINT state, UINT mask);
    long long GetValue(int row) const;
    void SetValue(int row, long long value);
};
