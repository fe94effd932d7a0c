// The stored text of a filter's class, stage and priority.

#include "utilities/utilitiesdll/configuration/CFilterStore.h"
#include "utilities/utilitiesdll/foundation/Number.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace
{

constexpr wchar_t kStageSeparator = L'.';
constexpr wchar_t kClsidSeparator = L'-';
constexpr std::array<int, 4> kanClsidPieceLengths = {8, 4, 4, 16};
constexpr int knClsidLength = 35;
constexpr int knDigitsPerByte = 2;

bool IsHexadecimal(const CVString& text)
{
    constexpr std::wstring_view kszDigits = L"0123456789abcdefABCDEF";
    return std::all_of(text.GetLpcwstr(), text.GetLpcwstr() + text.GetLength(),
                       [&](wchar_t unit) { return kszDigits.find(unit) != std::wstring_view::npos; });
}

} // namespace

bool CFilterStore::GetClassificationAndPriority(CVString text, unsigned long* packedValue) const
{
    if (!packedValue)
        return false;
    *packedValue = CTargetFilter::kulNoPackedValue;
    std::vector<CVString> pieces = text.Tokenize(kStageSeparator);
    if (pieces.size() != 2)
        return false;
    pieces[0].MakeUpper();
    const auto stage = m_mClassifications.find(pieces[0]);
    if (stage == m_mClassifications.end())
        return false;
    const long priority = Number(0).SetStringValue(pieces[1], false).GetLongValue(Number::kdRoundHalfUp);
    *packedValue = stage->second << CTargetFilter::knClassificationShift |
                   (static_cast<unsigned long>(priority) & CTargetFilter::kulPriorityMask);
    return true;
}

CVString CFilterStore::PriorityToString(unsigned long packedValue) const
{
    const unsigned long base = packedValue >> CTargetFilter::knClassificationShift;
    const auto stage =
        std::ranges::find_if(m_mClassifications, [&](const auto& entry) { return entry.second == base; });
    if (stage == m_mClassifications.end())
        return {};
    return CVString::FormatString(L"%s.%lu", stage->first.GetLpcwstr(), packedValue & CTargetFilter::kulPriorityMask);
}

bool CFilterStore::StringToCLSID(CVString& text, GUID& clsid) const
{
    clsid = GUID();
    if (text.GetLength() != knClsidLength)
        return false;
    const std::vector<CVString> pieces = text.Tokenize(kClsidSeparator);
    if (!std::ranges::equal(pieces, kanClsidPieceLengths, [](const CVString& piece, int length) {
            return piece.GetLength() == length && IsHexadecimal(piece);
        }))
        return false;

    GUID read = {};
    read.Data1 = static_cast<unsigned long>(Number::ConvertHexStringToDecimalInt64(pieces[0]));
    read.Data2 = static_cast<unsigned short>(Number::ConvertHexStringToDecimalInt64(pieces[1]));
    read.Data3 = static_cast<unsigned short>(Number::ConvertHexStringToDecimalInt64(pieces[2]));
    for (size_t index = 0; index < std::size(read.Data4); ++index)
    {
        const CVString digits = pieces[3].Mid(static_cast<int>(index) * knDigitsPerByte, knDigitsPerByte);
        read.Data4[index] = static_cast<unsigned char>(Number::ConvertHexStringToDecimalInt64(digits));
    }
    clsid = read;
    return true;
}

CVString CFilterStore::CLSIDToString(const GUID& clsid) const
{
    CVString text = CVString::FormatString(L"%08lX-%04X-%04X-", clsid.Data1, clsid.Data2, clsid.Data3);
    for (const unsigned char byte : clsid.Data4)
        text += CVString::FormatString(L"%02X", byte);
    return text;
}
