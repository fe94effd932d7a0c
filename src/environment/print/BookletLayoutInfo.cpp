#include "environment/print/BookletLayoutInfo.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int knPagesPerSheet = 4;
constexpr int knPagesPerSide = 2;
constexpr int knBlankPage = 0;
constexpr int knNotFound = -1;

// The slots of a sheet, as named by the layout.
enum Slot
{
    SLOT_FrontLeft = 0,
    SLOT_FrontRight = 1,
    SLOT_BackLeft = 2,
    SLOT_BackRight = 3,
};

int SheetsFor(int pages)
{
    if (pages <= 0)
        return 0;
    return pages / knPagesPerSheet + (pages % knPagesPerSheet ? 1 : 0);
}

} // namespace

BookletLayoutInfo::BookletLayoutInfo(int logicalPageCount, bool reverse)
    : m_nLogicalPageCount(logicalPageCount), m_bReverse(reverse)
{
    BuildSheets(SheetsFor(logicalPageCount));
}

BookletLayoutInfo::BookletLayoutInfo(const BookletLayoutInfo& other)
{
    CopyFrom(other);
}

BookletLayoutInfo& BookletLayoutInfo::operator=(const BookletLayoutInfo& other)
{
    if (this == &other)
        return *this;
    FreeSheets();
    m_pnAnnotationPages.reset();
    CopyFrom(other);
    return *this;
}

BookletLayoutInfo::~BookletLayoutInfo()
{
    FreeSheets();
}

void BookletLayoutInfo::BuildSheets(int count)
{
    try
    {
        for (int sheet = 0; sheet < count; ++sheet)
        {
            auto* const record = new SheetRecord;
            record->m_poPrevious = m_poLastSheet;
            (m_poLastSheet ? m_poLastSheet->m_poNext : m_poFirstSheet) = record;
            m_poLastSheet = record;
        }
    }
    catch (...)
    {
        FreeSheets();
        throw;
    }
    m_nSheetCount = count;
}

// A loop, not a chain of destructors, so that a long booklet cannot exhaust the stack.
void BookletLayoutInfo::FreeSheets() noexcept
{
    for (SheetRecord* record = m_poFirstSheet; record;)
        delete std::exchange(record, record->m_poNext);
    m_poFirstSheet = m_poLastSheet = nullptr;
    m_nSheetCount = 0;
}

void BookletLayoutInfo::CopyFrom(const BookletLayoutInfo& other)
{
    m_nLogicalPageCount = other.m_nLogicalPageCount;
    m_bReverse = other.m_bReverse;
    m_bGenerated = other.m_bGenerated;
    BuildSheets(other.m_nSheetCount);
    for (SheetRecord *target = m_poFirstSheet, *source = other.m_poFirstSheet; target && source;
         target = target->m_poNext, source = source->m_poNext)
        target->m_anPages = source->m_anPages;
    if (other.m_pnAnnotationPages)
    {
        m_pnAnnotationPages = std::make_unique<int[]>(m_nSheetCount);
        std::copy_n(other.m_pnAnnotationPages.get(), m_nSheetCount, m_pnAnnotationPages.get());
    }
}

bool BookletLayoutInfo::GenerateBookletLayoutInfo()
{
    // Counted in 64 bits: the last pair of a long booklet lies beyond what an int holds.
    long long page = 1;
    const auto nextPage = [&] {
        const long long number = page++;
        return number > m_nLogicalPageCount ? knBlankPage : static_cast<int>(number);
    };
    const auto fill = [&](SheetRecord* record, Slot first, Slot second) {
        record->m_anPages[first] = nextPage();
        record->m_anPages[second] = nextPage();
    };

    if (!m_bReverse)
    {
        for (SheetRecord* record = m_poFirstSheet; record; record = record->m_poNext)
            fill(record, SLOT_FrontLeft, SLOT_FrontRight);
        for (SheetRecord* record = m_poLastSheet; record; record = record->m_poPrevious)
            fill(record, SLOT_BackLeft, SLOT_BackRight);
    }
    else
    {
        for (SheetRecord* record = m_poLastSheet; record; record = record->m_poPrevious)
            fill(record, SLOT_FrontRight, SLOT_FrontLeft);
        for (SheetRecord* record = m_poFirstSheet; record; record = record->m_poNext)
            fill(record, SLOT_BackRight, SLOT_BackLeft);
    }
    m_bGenerated = true;
    return true;
}

void BookletLayoutInfo::RetreiveLayoutForLogPageNo(int logicalPage, int& sheetNumber, int* slots)
{
    std::fill_n(slots, knPagesPerSheet, knNotFound);
    sheetNumber = knNotFound;

    const long long lastPage = static_cast<long long>(m_nSheetCount) * knPagesPerSheet;
    const bool outerSheet =
        logicalPage == 1 || logicalPage == knPagesPerSide || logicalPage == lastPage || logicalPage == lastPage - 1;
    if (m_nSheetCount == 1 || outerSheet)
    {
        // The outer sheet's pages by their place on it, the fourth left unknown.
        constexpr int kanReverse[] = {1, 2, 4};
        constexpr int kanForward[] = {2, 1, 3};
        std::copy_n(m_bReverse ? kanReverse : kanForward, std::size(kanForward), slots);
        sheetNumber = 1;
        return;
    }

    if (!m_bGenerated)
        GenerateBookletLayoutInfo();
    int number = m_bReverse ? m_nSheetCount : 1;
    for (const SheetRecord* record = m_poFirstSheet; record; record = record->m_poNext, number += m_bReverse ? -1 : 1)
    {
        if (std::ranges::find(record->m_anPages, logicalPage) == record->m_anPages.end())
            continue;
        std::ranges::copy(record->m_anPages, slots);
        sheetNumber = number;
        return;
    }
}

void BookletLayoutInfo::PopulateLastLogPageInfo()
{
    if (m_pnAnnotationPages)
        return;
    if (!m_bGenerated)
        GenerateBookletLayoutInfo();
    auto pages = std::make_unique<int[]>(m_nSheetCount);
    int sheet = 0;
    for (const SheetRecord* record = m_poFirstSheet; record; record = record->m_poNext)
    {
        const int back = record->m_anPages[SLOT_BackRight];
        pages[sheet++] = back != knBlankPage ? back : record->m_anPages[SLOT_FrontLeft];
    }
    m_pnAnnotationPages = std::move(pages);
}

bool BookletLayoutInfo::CanPrintAnnotation(int logicalPage, bool* isFirstSheet)
{
    PopulateLastLogPageInfo();
    const int* const pages = m_pnAnnotationPages.get();
    if (std::find(pages, pages + m_nSheetCount, logicalPage) == pages + m_nSheetCount)
        return false;
    if (isFirstSheet)
        *isFirstSheet = pages[0] == logicalPage;
    return true;
}
