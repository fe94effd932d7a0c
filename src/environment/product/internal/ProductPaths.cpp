#include "environment/product/internal/ProductPaths.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr std::wstring_view kszSeparators = L"\\/";
// Windows drops trailing dots and blanks from a component, so ". ." and "..." lead to the parent too.
constexpr std::wstring_view kszDotsAndBlanks = L". ";
constexpr int knParentDots = 2;
constexpr wchar_t kchDrive = L':';

bool IsSeparator(wchar_t unit)
{
    return kszSeparators.find(unit) != std::wstring_view::npos;
}

bool LeadsToParent(std::wstring_view component)
{
    return component.find_first_not_of(kszDotsAndBlanks) == std::wstring_view::npos &&
           std::ranges::count(component, L'.') >= knParentDots;
}

} // namespace

namespace product
{

bool IsRelativePathBelow(const CVString& text)
{
    const std::wstring_view path(text.GetLpcwstr(), text.GetLength());
    if (path.find(kchDrive) != std::wstring_view::npos || (!path.empty() && IsSeparator(path.front())))
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = path.find_first_of(kszSeparators, start);
        const size_t stop = end == std::wstring_view::npos ? path.size() : end;
        if (LeadsToParent(path.substr(start, stop - start)))
            return false;
        start = stop + 1;
    }
    return true;
}

bool IsSinglePathComponent(const CVString& text)
{
    const std::wstring_view path(text.GetLpcwstr(), text.GetLength());
    return IsRelativePathBelow(text) && path.find_first_of(kszSeparators) == std::wstring_view::npos;
}

} // namespace product
