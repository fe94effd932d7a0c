#include "Bench.h"

#include "support/TestDialog.h"
#include "utilities/utilitiesdll/ui/ListViewBase.h"

#include <random>

namespace
{

// Two columns in unrelated orders, so that every sort meets shuffled rows. All rows have the same value.
double SecondsToSort(int rows)
{
    const TestDialog dialog;
    ListViewBase list(dialog, 1, dialog.Font(), {}, {100, 100}, true, 0, true);
    list.insertColumn(0, 50, L"", 0);
    list.insertColumn(1, 50, L"", 0);
    std::minstd_rand random;
    while (list.getItemCount() < rows)
    {
        const int row = list.insertRow(0);
        for (const int column : {0, 1})
            list.changeRowData(row, column, CVString::FormatString(L"[Printer] %u", random()));
    }
    int column = 0;
    return Seconds([&] { list.SortListView(column ^= 1, false); });
}

const Row koSort("Sorting a list view, cost of ten times the rows", AtMost(20),
                 [] { return TenfoldCost(200, SecondsToSort); });

} // namespace
