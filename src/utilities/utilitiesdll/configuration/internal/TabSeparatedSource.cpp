#include "utilities/utilitiesdll/configuration/internal/TabSeparatedSource.h"

#include "utilities/utilitiesdll/foundation/Number.h"

#include <string_view>

namespace
{

constexpr wchar_t kLineSeparator = L'\n';
constexpr wchar_t kFieldSeparator = L'\t';
constexpr int kiFirstNumber = 1;
constexpr int kiLastNumber = 150;

std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator)
{
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::wstring_view::npos; end = text.find(separator, start))
    {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool IsBlank(std::wstring_view line)
{
    return line.find_first_not_of(L' ') == std::wstring_view::npos;
}

CVString Text(std::wstring_view units)
{
    return CVString(units.data(), static_cast<int>(units.size()));
}

} // namespace

std::vector<std::vector<CVString>> ReadTabSeparatedLines(const CVString& text, size_t minFields)
{
    std::vector<std::vector<CVString>> lines;
    const std::vector<std::wstring_view> all =
        Split({text.GetLpcwstr(), static_cast<size_t>(text.GetLength())}, kLineSeparator);
    for (size_t i = 1; i < all.size(); ++i)
    {
        if (IsBlank(all[i]))
            continue;
        const std::vector<std::wstring_view> fields = Split(all[i], kFieldSeparator);
        if (fields.size() < minFields)
            continue;
        std::vector<CVString>& line = lines.emplace_back();
        for (const std::wstring_view field : fields)
            line.push_back(Text(field));
    }
    return lines;
}

int ReadRoundedNumber(const CVString& field)
{
    Number number(0);
    number.SetStringValue(field, false);
    return number.GetIntValue(Number::kdRoundHalfUp);
}

bool TabSeparatedNumbers::Take(int number)
{
    return number >= kiFirstNumber && number <= kiLastNumber && m_setTaken.insert(number).second;
}

CVString WithoutLineBreaks(const CVString& field)
{
    CVString text = field;
    text.Remove(L'\n');
    text.Remove(L'\r');
    return text;
}
