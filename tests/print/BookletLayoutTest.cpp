#include "environment/print/BookletLayoutInfo.h"

#include "support/Test.h"

#include <array>
#include <climits>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{

using Sheet = std::array<int, 4>;

// The object as callers' binaries see it: its fields in their declared order, behind the virtual table.
struct SheetView
{
    SheetView* next;
    SheetView* previous;
    Sheet pages;
};

struct LayoutView
{
    void* table;
    SheetView* first;
    SheetView* last;
    int sheets;
    int pages;
    bool reverse;
    bool generated;
    int* annotationPages;
};
static_assert(sizeof(LayoutView) == sizeof(BookletLayoutInfo));

const LayoutView& View(const BookletLayoutInfo& layout)
{
    return *reinterpret_cast<const LayoutView*>(&layout);
}

// The sheets in list order, checked against the links both ways.
std::vector<Sheet> SheetsOf(const BookletLayoutInfo& layout)
{
    const LayoutView& view = View(layout);
    std::vector<Sheet> sheets;
    const SheetView* previous = nullptr;
    for (const SheetView* sheet = view.first; sheet; previous = sheet, sheet = sheet->next)
    {
        EXPECT_EQ(sheet->previous, previous);
        sheets.push_back(sheet->pages);
    }
    EXPECT_EQ(view.last, previous);
    EXPECT_EQ(static_cast<int>(sheets.size()), view.sheets);
    return sheets;
}

// Sheet k of n, from 1, by the closed forms of the two directions; pages beyond the last are blank.
std::vector<Sheet> Expected(int pages, bool reverse)
{
    const int n = (pages + 3) / 4;
    std::vector<Sheet> sheets;
    for (int k = 1; k <= n; ++k)
    {
        Sheet sheet = reverse ? Sheet{2 * n - 2 * k + 2, 2 * n - 2 * k + 1, 2 * n + 2 * k, 2 * n + 2 * k - 1}
                              : Sheet{2 * k - 1, 2 * k, 4 * n - 2 * k + 1, 4 * n - 2 * k + 2};
        for (int& page : sheet)
            page = page > pages ? 0 : page;
        sheets.push_back(sheet);
    }
    return sheets;
}

TEST(BookletLayoutInfo, LaysOutEveryLengthUpTo64PagesInBothDirections)
{
    for (const bool reverse : {false, true})
    {
        for (int pages = 0; pages <= 64; ++pages)
        {
            SCOPED_TRACE(testing::Message() << pages << " pages, reverse " << reverse);
            BookletLayoutInfo layout(pages, reverse);
            const std::vector<Sheet> expected = Expected(pages, reverse);
            EXPECT_EQ(View(layout).sheets, static_cast<int>(expected.size()));
            EXPECT_FALSE(View(layout).generated);

            // The annotation page of a sheet is its fourth page, or its first when the fourth is blank.
            std::vector<int> annotated;
            for (const Sheet& sheet : expected)
                annotated.push_back(sheet[3] ? sheet[3] : sheet[0]);
            for (int page = -1; page <= pages + 4; ++page)
            {
                bool first = !annotated.empty() && page != annotated[0];
                const bool expectedAnswer = std::ranges::find(annotated, page) != annotated.end();
                EXPECT_EQ(layout.CanPrintAnnotation(page, &first), expectedAnswer) << "page " << page;
                if (expectedAnswer)
                {
                    EXPECT_EQ(first, page == annotated[0]) << "page " << page;
                }
                EXPECT_EQ(layout.CanPrintAnnotation(page, nullptr), expectedAnswer);
            }

            EXPECT_EQ(SheetsOf(layout), expected);
            EXPECT_TRUE(View(layout).generated);
            const int* const stored = View(layout).annotationPages;
            EXPECT_THAT(std::vector<int>(stored, stored + View(layout).sheets), ElementsAreArray(annotated));
        }
    }
}

TEST(BookletLayoutInfo, MatchesTheWorkedExamples)
{
    BookletLayoutInfo ten(10, false);
    ten.CanPrintAnnotation(1, nullptr);
    EXPECT_THAT(SheetsOf(ten), ElementsAre(Sheet{1, 2, 0, 0}, Sheet{3, 4, 9, 10}, Sheet{5, 6, 7, 8}));

    BookletLayoutInfo eight(8, true);
    bool first = false;
    EXPECT_TRUE(eight.CanPrintAnnotation(5, &first));
    EXPECT_TRUE(first);
    EXPECT_TRUE(eight.CanPrintAnnotation(7, &first));
    EXPECT_FALSE(first);
    EXPECT_FALSE(eight.CanPrintAnnotation(8, &first));
    EXPECT_THAT(SheetsOf(eight), ElementsAre(Sheet{4, 3, 6, 5}, Sheet{2, 1, 8, 7}));

    BookletLayoutInfo one(1, false);
    EXPECT_TRUE(one.CanPrintAnnotation(1, &first));
    EXPECT_TRUE(first);
}

TEST(BookletLayoutInfo, ANegativeCountGivesNoSheets)
{
    for (const int pages : {-1, -4, -5, INT_MIN})
    {
        BookletLayoutInfo layout(pages, false);
        EXPECT_EQ(View(layout).first, nullptr);
        EXPECT_EQ(View(layout).sheets, 0);
        for (const int page : {-1, 0, 1})
            EXPECT_FALSE(layout.CanPrintAnnotation(page, nullptr));
    }
}

TEST(BookletLayoutInfo, CopiesOwnTheirSheets)
{
    BookletLayoutInfo source(13, true);
    const BookletLayoutInfo fresh(source);
    EXPECT_FALSE(View(fresh).generated);
    EXPECT_EQ(View(fresh).annotationPages, nullptr);
    source.CanPrintAnnotation(1, nullptr);

    BookletLayoutInfo copy(source);
    BookletLayoutInfo assigned(3, false);
    assigned.CanPrintAnnotation(1, nullptr);
    assigned = source;
    for (const BookletLayoutInfo* target : {&copy, &assigned})
    {
        EXPECT_EQ(SheetsOf(*target), SheetsOf(source));
        EXPECT_NE(View(*target).first, View(source).first);
        EXPECT_NE(View(*target).annotationPages, View(source).annotationPages);
        EXPECT_EQ(View(*target).pages, 13);
        EXPECT_TRUE(View(*target).reverse);
        EXPECT_TRUE(View(*target).generated);
    }

    const BookletLayoutInfo& alias = assigned;
    assigned = alias;
    EXPECT_EQ(SheetsOf(assigned), Expected(13, true));

    // A copy made before the pages were generated works them out for itself.
    BookletLayoutInfo late(fresh);
    bool first = false;
    EXPECT_TRUE(late.CanPrintAnnotation(Expected(13, true)[0][3], &first));
    EXPECT_TRUE(first);
}

} // namespace

// The private sheet lookup, reached through the pointer that an explicit instantiation may name.
template <auto Member, class Tag>
struct Expose
{
    friend constexpr auto Get(Tag) { return Member; }
};
struct LookupTag
{
    friend constexpr auto Get(LookupTag);
};
template struct Expose<&BookletLayoutInfo::RetreiveLayoutForLogPageNo, LookupTag>;

namespace
{

TEST(BookletLayoutInfo, FindsTheSheetOfAPage)
{
    const struct
    {
        int pages;
        bool reverse;
        int page;
        int sheet;
        std::array<int, 4> slots;
    } cases[] = {
        // The outer pages of the booklet, and every page of a single sheet, answer by their place on the first.
        {10, false, 1, 1, {2, 1, 3, -1}},      {10, false, 12, 1, {2, 1, 3, -1}},   {10, false, 11, 1, {2, 1, 3, -1}},
        {10, true, 2, 1, {1, 2, 4, -1}},       {3, true, 3, 1, {1, 2, 4, -1}},      {10, false, 5, 3, {5, 6, 7, 8}},
        {10, false, 9, 2, {3, 4, 9, 10}},      {10, true, 3, 2, {4, 3, 10, 9}},     {10, true, 6, 3, {6, 5, 8, 7}},
        {10, false, 13, -1, {-1, -1, -1, -1}}, {0, false, 3, -1, {-1, -1, -1, -1}},
    };
    const auto lookup = Get(LookupTag());
    for (const auto& row : cases)
    {
        BookletLayoutInfo layout(row.pages, row.reverse);
        int sheet = 0;
        std::array<int, 4> slots{};
        (layout.*lookup)(row.page, sheet, slots.data());
        EXPECT_EQ(sheet, row.sheet) << row.pages << " pages, page " << row.page;
        EXPECT_EQ(slots, row.slots) << row.pages << " pages, page " << row.page;
    }
}

} // namespace
