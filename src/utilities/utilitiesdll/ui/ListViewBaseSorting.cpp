// The control names the rows that it compares by their values, so each row needs a value of its own while it sorts.

#include "utilities/utilitiesdll/ui/ListViewBase.h"

#include <unordered_map>
#include <vector>

namespace
{

constexpr int knKeyBufferUnits = 50;

struct Row
{
    CVString key;
    LPARAM value;
};

struct Sort
{
    std::unordered_map<LPARAM, Row> rowsByName;
    bool descending;
};

int CALLBACK CompareRows(LPARAM firstName, LPARAM secondName, LPARAM context)
{
    const Sort& sort = *reinterpret_cast<const Sort*>(context);
    const auto first = sort.rowsByName.find(sort.descending ? secondName : firstName);
    const auto second = sort.rowsByName.find(sort.descending ? firstName : secondName);
    const auto none = sort.rowsByName.end();
    return first == none || second == none ? 0 : first->second.key.CompareNoCase(second->second.key);
}

// Enters each row under its value or, when that is taken, under an unused number. Returns the names in row order.
std::vector<LPARAM> NameRows(const std::vector<Row>& rows, Sort& sort)
{
    std::vector<LPARAM> names;
    std::vector<size_t> repeated;
    sort.rowsByName.reserve(rows.size());
    for (const Row& row : rows)
    {
        if (!sort.rowsByName.try_emplace(row.value, row).second)
            repeated.push_back(names.size());
        names.push_back(row.value);
    }

    LPARAM unused = 0;
    for (const size_t index : repeated)
    {
        while (!sort.rowsByName.try_emplace(unused, rows[index]).second)
            ++unused;
        names[index] = unused;
    }
    return names;
}

} // namespace

void ListViewBase::SortListView(int column, bool descending)
{
    const int count = getItemCount();
    std::vector<Row> rows(count);
    for (int row = 0; row < count; ++row)
    {
        getRowData(row, column, rows[row].key, knKeyBufferUnits);
        rows[row].key.Filter(L"[]");
        rows[row].value = GetValue(row);
    }
    Sort sort{.descending = descending};
    const std::vector<LPARAM> names = NameRows(rows, sort);

    // Nothing throws from here on, so every value comes back.
    for (int row = 0; row < count; ++row)
    {
        if (names[row] != rows[row].value)
            SetValue(row, names[row]);
    }
    ListView_SortItems(m_hListView, CompareRows, &sort);
    for (int row = 0; row < count; ++row)
    {
        const auto named = sort.rowsByName.find(GetValue(row));
        if (named != sort.rowsByName.end() && named->first != named->second.value)
            SetValue(row, named->second.value);
    }
}
