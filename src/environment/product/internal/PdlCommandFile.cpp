#include "environment/product/internal/PdlCommandFile.h"

namespace
{

constexpr size_t knNone = std::wstring_view::npos;

constexpr std::wstring_view kszFeatureSetOpen = L"<FeatureSet>";
constexpr std::wstring_view kszFeatureSetClose = L"</FeatureSet>";
constexpr std::wstring_view kszFeatureItemOpen = L"<FeatureItem>";
constexpr std::wstring_view kszFeatureItemClose = L"</FeatureItem>";
constexpr std::wstring_view kszDescriptionOpen = L"<Description>";
constexpr std::wstring_view kszDescriptionClose = L"</Description>";
constexpr std::wstring_view kszPdlSetOpen = L"<PDLSet>";
constexpr std::wstring_view kszPdlSetClose = L"</PDLSet>";
constexpr std::wstring_view kszPdlOpen = L"<PDL>";
constexpr std::wstring_view kszPdlClose = L"</PDL>";
constexpr std::wstring_view kszQualifierOpen = L"<Qualifier>";
constexpr std::wstring_view kszQualifierClose = L"</Qualifier>";
constexpr std::wstring_view kszInstructionOpen = L"<Instruction>";
constexpr std::wstring_view kszInstructionClose = L"</Instruction>";

// Tag searches from a cursor in one block.
class Block
{
public:
    explicit Block(std::wstring_view text) : m_szText(text) {}

    size_t Find(std::wstring_view tag, size_t from) const { return m_szText.find(tag, from); }

    // The text between the first open tag and the first close tag from there, when both are found. A close tag
    // ahead of the open tag frames nothing.
    bool Between(std::wstring_view open, std::wstring_view close, size_t from, std::wstring_view& inner) const
    {
        const size_t first = Find(open, from);
        const size_t last = Find(close, from);
        if (first == knNone || last == knNone)
            return false;
        const size_t start = first + open.size();
        inner = last > start ? m_szText.substr(start, last - start) : std::wstring_view();
        return true;
    }

private:
    std::wstring_view m_szText;
};

// The qualifier counts only inside the PDLSet that is being read.
std::wstring_view QualifierOf(const Block& block, size_t cursor)
{
    const size_t setStart = block.Find(kszPdlSetOpen, cursor);
    const size_t setEnd = block.Find(kszPdlSetClose, cursor);
    const size_t first = block.Find(kszQualifierOpen, cursor);
    const size_t last = block.Find(kszQualifierClose, cursor);
    std::wstring_view qualifier;
    if (first == knNone || last == knNone || setStart == knNone || setEnd == knNone || first <= setStart ||
        last >= setEnd)
        return qualifier;
    block.Between(kszQualifierOpen, kszQualifierClose, cursor, qualifier);
    return qualifier;
}

// Passes over the PDLSets ahead of the first item; false when one is not closed.
bool SkipLeadingPdlSets(const Block& block, size_t firstItem, size_t& cursor)
{
    for (size_t instruction = block.Find(kszInstructionOpen, cursor); instruction != knNone && instruction < firstItem;
         instruction = block.Find(kszInstructionOpen, cursor))
    {
        const size_t setEnd = block.Find(kszPdlSetClose, cursor);
        if (setEnd == knNone)
            return false;
        cursor = setEnd + kszPdlSetClose.size();
    }
    return true;
}

// Reads the PDLSets of one item, the first of them wherever it stands; false when one is not closed.
bool ScanItem(const Block& block, size_t itemEnd, product::PdlInstructionText& entry, size_t& cursor,
              const std::function<void(const product::PdlInstructionText&)>& found)
{
    for (bool first = true;; first = false)
    {
        const size_t instruction = block.Find(kszInstructionOpen, cursor);
        if (instruction == knNone || block.Find(kszInstructionClose, cursor) == knNone)
            return true;
        if (!first && instruction >= itemEnd)
            return true;
        entry.language = {};
        block.Between(kszPdlOpen, kszPdlClose, cursor, entry.language);
        entry.qualifier = QualifierOf(block, cursor);
        block.Between(kszInstructionOpen, kszInstructionClose, cursor, entry.instruction);
        found(entry);

        const size_t setEnd = block.Find(kszPdlSetClose, cursor);
        if (setEnd == knNone)
            return false;
        cursor = setEnd + kszPdlSetClose.size();
    }
}

} // namespace

namespace product
{

bool FindNextFeatureSet(std::wstring_view text, size_t& position, std::wstring_view& block)
{
    const size_t first = text.find(kszFeatureSetOpen, position);
    const size_t last = text.find(kszFeatureSetClose, position);
    if (first == knNone || last == knNone)
        return false;
    position = last + kszFeatureSetClose.size();
    if (last < first)
        return false;
    block = text.substr(first, last - first);
    return true;
}

void ScanFeatureSet(std::wstring_view text, const std::function<void(const PdlInstructionText&)>& found)
{
    const Block block(text);
    PdlInstructionText entry;
    if (!block.Between(kszDescriptionOpen, kszDescriptionClose, 0, entry.feature))
        return;
    size_t cursor = 0;
    const size_t firstItem = block.Find(kszFeatureItemOpen, cursor);
    if (firstItem == knNone || !SkipLeadingPdlSets(block, firstItem, cursor))
        return;

    for (size_t item = block.Find(kszFeatureItemOpen, cursor); item != knNone;
         item = block.Find(kszFeatureItemOpen, cursor))
    {
        cursor = item + kszFeatureItemOpen.size();
        block.Between(kszDescriptionOpen, kszDescriptionClose, cursor, entry.option);
        const size_t nextItem = block.Find(kszFeatureItemOpen, cursor);
        const size_t itemEnd = nextItem != knNone ? nextItem : block.Find(kszFeatureItemClose, cursor);
        if (itemEnd == knNone)
            return;
        if (!ScanItem(block, itemEnd, entry, cursor, found))
            return;
    }
}

} // namespace product
