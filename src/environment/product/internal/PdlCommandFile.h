#pragma once

#include <functional>
#include <string_view>

// The PDL command file is found by its tags, not parsed as XML: nesting plays no part, and a text that is not well
// formed still yields whatever instructions its tags frame.
namespace product
{

// One instruction as the file spells it; the views point into the scanned text.
struct PdlInstructionText
{
    std::wstring_view feature;
    std::wstring_view option;
    std::wstring_view language;
    std::wstring_view qualifier;
    std::wstring_view instruction;
};

// The next "<FeatureSet>" ... "</FeatureSet>" at or after position, without the closing tag; position moves past
// that tag. False when either tag is missing, or the closing tag comes first.
bool FindNextFeatureSet(std::wstring_view text, size_t& position, std::wstring_view& block);

// Hands over the instructions of one FeatureSet block in file order: those of each "<FeatureItem>", named by the
// block's first "<Description>" and the item's. Instructions ahead of the first item belong to none and are passed
// over. A PDLSet without "</PDLSet>" is the block's last.
void ScanFeatureSet(std::wstring_view block, const std::function<void(const PdlInstructionText&)>& found);

} // namespace product
