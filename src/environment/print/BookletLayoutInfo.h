#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <array>
#include <memory>

// Which logical pages land on each folded sheet of a booklet, and on which page of a sheet the driver may print its
// per-sheet annotation. Every sheet carries four pages, two on each side; a page beyond the document's last is blank.
//
// A pure calculation on the caller's thread. The page numbers are worked out on the first query and never change; an
// object is used by one thread at a time. Running out of memory throws std::bad_alloc.
class Q4UTIL_API BookletLayoutInfo
{
public:
    // A count of 0 or less gives no sheets. With reverse, the booklet is laid out from its last sheet.
    BookletLayoutInfo(int logicalPageCount, bool reverse);
    BookletLayoutInfo(const BookletLayoutInfo& other);
    BookletLayoutInfo& operator=(const BookletLayoutInfo& other);
    virtual ~BookletLayoutInfo();

    // True when the page is the annotation page of a sheet: its fourth page, or its first when the fourth is blank.
    // Then, when isFirstSheet is given, it tells whether that sheet is the first. False when there are no sheets.
    bool CanPrintAnnotation(int logicalPage, bool* isFirstSheet);

private:
    // One folded sheet. A slot holds a page number from 1, or 0 for a blank page.
    struct SheetRecord
    {
        SheetRecord* m_poNext = nullptr;
        SheetRecord* m_poPrevious = nullptr;
        std::array<int, 4> m_anPages{};
    };

    void BuildSheets(int count);
    void FreeSheets() noexcept;
    void CopyFrom(const BookletLayoutInfo& other);
    // Fills the slots of every sheet; always true.
    bool GenerateBookletLayoutInfo();
    // The sheet, numbered from 1, and the four slots that hold the page; all -1 when no sheet holds it.
    void RetreiveLayoutForLogPageNo(int logicalPage, int& sheetNumber, int* slots);
    void PopulateLastLogPageInfo();

    // The list owns its records, from the first.
    SheetRecord* m_poFirstSheet = nullptr;
    SheetRecord* m_poLastSheet = nullptr;
    int m_nSheetCount = 0;
    int m_nLogicalPageCount = 0;
    bool m_bReverse = false;
    bool m_bGenerated = false;
    std::unique_ptr<int[]> m_pnAnnotationPages;
};
