#include "utilities/utilitiesdll/ui/ListViewBase.h"

#include "utilities/utilitiesdll/ui/DialogConversion.h"
#include "utilities/utilitiesdll/ui/internal/Drawing.h"
#include "utilities/utilitiesdll/win32/ActivationScope.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace
{

constexpr DWORD kdwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr DWORD kdwExtendedStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
constexpr UINT kuFocusedAndSelected = LVIS_FOCUSED | LVIS_SELECTED;
constexpr UINT kuTicked = INDEXTOSTATEIMAGEMASK(2);
constexpr int knEveryRow = -1;
constexpr int knFromTheStart = -1;
constexpr int knCurrentSize = -1;
constexpr int knLongestMeasuredText = 100000;
constexpr int knLongestName = 256;

template <class T>
LPARAM AsParameter(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<LPARAM>(value);
    else
        return static_cast<LPARAM>(value);
}

// Other controls send NM_DBLCLK too, with no item behind the header. So may a sender that is no window at all, and
// only a list view's notification is known to carry one.
bool IsFromAListView(const NMHDR& notification)
{
    wchar_t name[knLongestName]{};
    return ::GetClassNameW(notification.hwndFrom, name, knLongestName) != 0 && _wcsicmp(name, WC_LISTVIEWW) == 0;
}

bool IsDoubleClickOnRow(const NMHDR& notification)
{
    return notification.code == static_cast<UINT>(NM_DBLCLK) && IsFromAListView(notification) &&
           reinterpret_cast<const NMITEMACTIVATE&>(notification).iItem >= 0;
}

bool IsSelectionChange(const NMHDR& notification)
{
    if (notification.code != LVN_ITEMCHANGED)
        return false;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(notification);
    return change.uChanged == LVIF_STATE && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED);
}

} // namespace

template <class First, class Second>
LRESULT ListViewBase::Send(UINT message, First wParam, Second lParam) const
{
    return m_hListView ? ::SendMessageW(m_hListView, message, AsParameter(wParam), AsParameter(lParam)) : 0;
}

ListViewBase::ListViewBase(HWND parent, int controlId, HFONT font, POINT position, SIZE size, bool visible,
                           long extraStyles, bool sortableHeader)
{
    const DWORD style = extraStyles | kdwStyle | (visible ? WS_VISIBLE : 0) | (sortableHeader ? 0 : LVS_NOSORTHEADER);
    DialogConversion conversion;
    conversion.initDialogConversions(parent);
    const RECT place =
        conversion.dialogUnitsToPixels(RECT{position.x, position.y, position.x + size.cx, position.y + size.cy});

    const win32::ActivationScope scope;
    m_hListView = ::CreateWindowExW(0, WC_LISTVIEWW, L"", style, place.left, place.top, place.right - place.left,
                                    place.bottom - place.top, parent, reinterpret_cast<HMENU>(INT_PTR{controlId}),
                                    nullptr, nullptr);
    Send(WM_SETFONT, font, FALSE);
    setExtendedListViewStyle(false);
    deleteAllData();
    m_nTotalViewWidth = LOWORD(Send(LVM_APPROXIMATEVIEWRECT, 1, knCurrentSize));
}

ListViewBase::~ListViewBase()
{
    if (m_hListView)
        ::DestroyWindow(m_hListView);
}

void ListViewBase::insertColumn(int column, int width, const CVString& header, unsigned int percentage)
{
    const LVCOLUMNW info{.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM,
                         .fmt = LVCFMT_LEFT,
                         .cx = 1,
                         .pszText = header.GetLpwstrForReadingOnly(),
                         .iSubItem = column};
    Send(LVM_INSERTCOLUMNW, column, &info);
    ++m_nInsertedColumns;

    // Sized to its header, a last column fills the view.
    SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (m_nTotalViewWidth == 0)
        m_nTotalViewWidth = listViewGetColumnWidth(column);

    constexpr unsigned int kuWhole = 100;
    if (width == knNoWidth)
        width = percentage ? static_cast<int>(percentage * m_nTotalViewWidth / kuWhole) : LVSCW_AUTOSIZE_USEHEADER;
    SetColumnWidth(column, width);
}

void ListViewBase::SetColumnWidth(int column, int width)
{
    Send(LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
}

bool ListViewBase::listViewDeleteColumn(int column)
{
    return column > 0 && Send(LVM_DELETECOLUMN, column);
}

bool ListViewBase::listViewGetColumnInfo(int column, LVCOLUMNW* info) const
{
    return column >= 0 && Send(LVM_GETCOLUMNW, column, info);
}

int ListViewBase::listViewGetColumnWidth(int column) const
{
    return column < 0 ? 0 : static_cast<int>(Send(LVM_GETCOLUMNWIDTH, column));
}

int ListViewBase::getColumnCount() const
{
    if (!m_hListView)
        return -1;
    for (int count = 0;; ++count)
    {
        wchar_t header[knLongestName];
        LVCOLUMNW info{.mask = LVCF_TEXT, .pszText = header, .cchTextMax = knLongestName};
        if (!listViewGetColumnInfo(count, &info))
            return count;
    }
}

void ListViewBase::setColumnWidthToDisplayLongestText(int column)
{
    const int rows = getItemCount();
    if (rows == 0)
        return;

    // The context's default font is wider than the dialog's, and that is all the margin the column gets.
    const WindowContext context(m_hListView);
    LONG widest = 0;
    CVString text;
    for (int row = 0; row < rows; ++row)
    {
        getRowData(row, column, text, knLongestMeasuredText);
        widest = std::max(widest, TextExtent(context.Get(), text).value_or(SIZE{}).cx);
    }
    SetColumnWidth(column, widest);
}

int ListViewBase::getTotalViewWidth() const
{
    return m_nTotalViewWidth;
}

int ListViewBase::insertRow(int image)
{
    return insertRowLparam(0, image);
}

int ListViewBase::insertRowLparam(long long value, int image)
{
    const int row = addListViewItemLparam(getItemCount(), value, image);
    Send(LVM_UPDATE, row);
    return row;
}

int ListViewBase::addListViewItem(int row, int image)
{
    return addListViewItemLparam(row, 0, image);
}

int ListViewBase::addListViewItemLparam(int row, const long long& value, int image)
{
    wchar_t empty[] = L"";
    const LVITEMW item{.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE,
                       .iItem = row,
                       .pszText = empty,
                       .iImage = image,
                       .lParam = value};
    return m_hListView ? static_cast<int>(Send(LVM_INSERTITEMW, 0, &item)) : -1;
}

void ListViewBase::changeRowData(int row, int column, const CVString& text)
{
    const LVITEMW cell{.iSubItem = column, .pszText = text.GetLpwstrForReadingOnly()};
    Send(LVM_SETITEMTEXTW, row, &cell);
    Send(LVM_UPDATE, row);
}

BOOL ListViewBase::getRowData(int row, int column, CVString& text, int maximum) const
{
    maximum = std::max(maximum, 0);
    const auto buffer = std::make_unique_for_overwrite<wchar_t[]>(static_cast<size_t>(maximum) + 1);
    buffer[0] = buffer[maximum] = 0;
    LVITEMW cell{.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE,
                 .iItem = row,
                 .iSubItem = column,
                 .pszText = buffer.get(),
                 .cchTextMax = maximum};
    const bool read = getItem(&cell);
    // The control may answer by pointing at a text of its own.
    text = read ? cell.pszText : L"";
    return read;
}

bool ListViewBase::setItem(const LVITEMW* item)
{
    return Send(LVM_SETITEMW, 0, item) == TRUE;
}

bool ListViewBase::getItem(LVITEMW* item) const
{
    return Send(LVM_GETITEMW, 0, item) == TRUE;
}

long long ListViewBase::GetValue(int row) const
{
    LVITEMW item{.mask = LVIF_PARAM, .iItem = row};
    return getItem(&item) ? item.lParam : 0;
}

void ListViewBase::SetValue(int row, long long value)
{
    const LVITEMW item{.mask = LVIF_PARAM, .iItem = row, .lParam = value};
    setItem(&item);
}

int ListViewBase::getItemImageIndex(int row) const
{
    LVITEMW item{.mask = LVIF_IMAGE, .iItem = row};
    return getItem(&item) ? item.iImage : 0;
}

bool ListViewBase::deleteData(int row)
{
    return Send(LVM_DELETEITEM, row);
}

bool ListViewBase::deleteAllData()
{
    return Send(LVM_DELETEALLITEMS);
}

int ListViewBase::getItemCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT));
}

int ListViewBase::getSelectedItemCount() const
{
    return static_cast<int>(Send(LVM_GETSELECTEDCOUNT));
}

int ListViewBase::FindItem(long long value) const
{
    const LVFINDINFOW wanted{.flags = LVFI_PARAM, .lParam = value};
    return m_hListView ? static_cast<int>(Send(LVM_FINDITEMW, knFromTheStart, &wanted)) : -1;
}

bool ListViewBase::setImageList(HIMAGELIST images, int)
{
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, images);
    return m_hListView != nullptr;
}

bool ListViewBase::getItemRect(int row, RECT* rect, bool iconOnly) const
{
    if (!rect)
        return false;
    // The rectangle carries the question in.
    rect->left = iconOnly ? LVIR_ICON : LVIR_BOUNDS;
    return Send(LVM_GETITEMRECT, row, rect);
}

bool ListViewBase::getCellRect(int row, int column, RECT* rect, bool iconOnly) const
{
    if (!rect)
        return false;
    rect->left = iconOnly ? LVIR_ICON : LVIR_BOUNDS;
    rect->top = column;
    return Send(LVM_GETSUBITEMRECT, row, rect);
}

bool ListViewBase::listViewEnsureVisible(long row, bool partlyIsEnough)
{
    return Send(LVM_ENSUREVISIBLE, row, partlyIsEnough);
}

bool ListViewBase::listViewScroll(int horizontal, int vertical)
{
    return Send(LVM_SCROLL, horizontal, vertical);
}

void ListViewBase::setExtendedListViewStyle(bool checkBoxes)
{
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kdwExtendedStyle | (checkBoxes ? LVS_EX_CHECKBOXES : 0));
}

bool ListViewBase::getCheckState(HWND listView, unsigned int row)
{
    return ::SendMessageW(listView, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) == kuTicked;
}

int ListViewBase::getSelection(int start) const
{
    const int rows = getItemCount();
    for (int row = std::max(start, 0); row < rows; ++row)
    {
        if (Send(LVM_GETITEMSTATE, row, LVIS_SELECTED))
            return row;
    }
    return -1;
}

long long ListViewBase::getItemParamSelection(int start) const
{
    const int row = getSelection(start);
    return row < 0 ? 0 : GetValue(row);
}

bool ListViewBase::itemHasFocus(int row) const
{
    return Send(LVM_GETITEMSTATE, row, LVIS_FOCUSED);
}

void ListViewBase::SetState(int row, UINT state, UINT mask)
{
    const LVITEMW item{.state = state, .stateMask = mask};
    Send(LVM_SETITEMSTATE, row, &item);
}

void ListViewBase::setFocusOnItem(int row)
{
    SetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ListViewBase::selectItem(int row)
{
    SetState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void ListViewBase::deselectItem(int row)
{
    SetState(row, 0, LVIS_SELECTED);
}

void ListViewBase::clearSelection()
{
    SetState(knEveryRow, 0, kuFocusedAndSelected);
}

void ListViewBase::listViewSetSelectionMark(long row)
{
    Send(LVM_SETSELECTIONMARK, 0, row);
    SetState(row, kuFocusedAndSelected, kuFocusedAndSelected);
}

bool ListViewBase::processWindowsMessage(HWND, unsigned int message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return false;
    const auto* notification = reinterpret_cast<const NMHDR*>(lParam);
    m_bRowDoubleClick = notification && IsDoubleClickOnRow(*notification);
    return m_bRowDoubleClick || (notification && IsSelectionChange(*notification));
}

bool ListViewBase::isRowDoubleClick() const
{
    return m_bRowDoubleClick;
}
