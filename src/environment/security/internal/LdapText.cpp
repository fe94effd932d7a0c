#include "environment/security/internal/LdapText.h"

#include <utility>

namespace
{

constexpr std::pair<wchar_t, const wchar_t*> kaFilterEscapes[] = {
    {L'\\', L"\\5c"},
    {L'*', L"\\2a"},
    {L'(', L"\\28"},
    {L')', L"\\29"},
};

} // namespace

CVString EscapeLdapFilterValue(const CVString& value)
{
    CVString escaped;
    for (int index = 0; index < value.GetLength(); ++index)
    {
        const wchar_t unit = value[index];
        const wchar_t* replacement = nullptr;
        for (const auto& [special, text] : kaFilterEscapes)
            if (unit == special)
                replacement = text;
        if (replacement)
            escaped += replacement;
        else
            escaped += unit;
    }
    return escaped;
}

CVString EscapeLdapPathName(const CVString& name)
{
    CVString escaped = name;
    escaped.Replace(L"/", L"\\/");
    return escaped;
}
