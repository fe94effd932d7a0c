// VorlaUtilities: URIs and e-mail addresses.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr std::wstring_view kszPlainInUris = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.=_~";
constexpr std::wstring_view kszSpecialInMail = L"()<>@,;:\\\"[]";
constexpr size_t kuNowhere = std::wstring_view::npos;

bool IsPrintable(wchar_t unit)
{
    return unit >= L'!' && unit <= L'~';
}

bool IsPlainInMail(wchar_t unit)
{
    return IsPrintable(unit) && kszSpecialInMail.find(unit) == kuNowhere;
}

// From an opening quote to the dot or at-sign that must follow the closing one; null for a malformed string. A
// backslash lets only a space through; before anything else it is a plain character, so it cannot hide a quote.
const wchar_t* SkipQuotedString(const wchar_t* cursor)
{
    for (++cursor; *cursor != L'"'; ++cursor)
    {
        if (cursor[0] == L'\\' && cursor[1] == L' ')
            ++cursor;
        else if (!IsPrintable(*cursor))
            return nullptr;
    }
    ++cursor;
    return *cursor == L'.' || *cursor == L'@' ? cursor : nullptr;
}

// The at-sign that ends a well-formed local part, or null.
const wchar_t* EndOfLocalPart(const wchar_t* address)
{
    const wchar_t* cursor = address;
    const auto startsAWord = [&] { return cursor == address || cursor[-1] == L'.'; };
    while (cursor && *cursor != L'@')
    {
        if (*cursor == L'"' && startsAWord())
            cursor = SkipQuotedString(cursor);
        else
            cursor = IsPlainInMail(*cursor) ? cursor + 1 : nullptr;
    }
    return cursor && !startsAWord() ? cursor : nullptr;
}

bool IsDomainValid(std::wstring_view domain)
{
    return std::ranges::all_of(domain, IsPlainInMail) && domain.find(L'.') != kuNowhere && !domain.starts_with(L'.') &&
           domain.find(L"..") == kuNowhere;
}

} // namespace

CVString VorlaUtilities::EncodeURI(const CVString& text)
{
    CVString encoded;
    for (const wchar_t byte : UTF8_Encode(text, text.GetLength()))
    {
        if (kszPlainInUris.find(byte) != kuNowhere)
            encoded += byte;
        else
            encoded += CVString::FormatString(L"%%%02X", byte);
    }
    return encoded;
}

bool VorlaUtilities::IsEmailAddressValid(const CVString& address)
{
    return IsEmailAddressValid(address.GetLpcwstr());
}

bool VorlaUtilities::IsEmailAddressValid(const wchar_t* address)
{
    const wchar_t* const atSign = EndOfLocalPart(address);
    return atSign && IsDomainValid(atSign + 1);
}
