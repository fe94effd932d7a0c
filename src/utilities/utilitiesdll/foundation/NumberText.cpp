#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/internal/Rounding.h"
#include "utilities/utilitiesdll/foundation/internal/Trimmed.h"
#include "utilities/utilitiesdll/foundation/Number.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <cwctype>
#include <string_view>

namespace
{

struct NumberText
{
    unsigned int id;
    const wchar_t* plain;
};

constexpr NumberText koWholeFormat{3188, L"%d"};
constexpr NumberText koNegativeZeroFormat{2549, L"-%d"};
constexpr NumberText koDecimalPoint{3792, L"."};
constexpr NumberText koThousandsSeparator{3425, L","};

constexpr int knGroupDigits = 3;
constexpr unsigned int kuMostSignificantDecimals = 18;

StaticLibCriticalResource s_oDecimalPointResource;

CVString Load(const NumberText& text, bool localised)
{
    const CVString loaded = localised ? TextResourceLoader::LoadStringW(text.id) : CVString();
    return loaded.IsEmpty() ? CVString(text.plain) : loaded;
}

struct RoundedParts
{
    double whole; // without a sign
    CVString decimals;
};

RoundedParts RoundAndSplit(double magnitude, unsigned int decimals, double threshold)
{
    if (!std::isfinite(magnitude))
        return {magnitude, CVString(L'0', static_cast<int>(decimals))};

    // Decimals that would overflow the count lie beyond the precision of a double, and are written as zeros.
    unsigned int significant = std::min(decimals, kuMostSignificantDecimals);
    while (significant > 0 && magnitude * std::pow(10.0, significant) >= kdBeyondInt64)
        --significant;

    auto units = static_cast<long long>(RoundToUnits(magnitude, significant, threshold));
    CVString digits(L'0', static_cast<int>(decimals));
    for (int index = static_cast<int>(significant) - 1; index >= 0; --index, units /= 10)
        digits.SetAt(index, static_cast<wchar_t>(L'0' + units % 10));
    return {static_cast<double>(units), digits};
}

void GroupThousands(CVString& whole, bool negative, const CVString& separator)
{
    const int firstDigit = negative ? 1 : 0;
    for (int index = whole.GetLength() - knGroupDigits; index > firstDigit; index -= knGroupDigits)
        whole.Insert(index, separator);
}

int FindDecimalPoint(const CVString& text, const CVString& preferred)
{
    for (const wchar_t* separator : {preferred.GetLpcwstr(), L".", L","})
    {
        if (const int index = text.Find(separator); index >= 0)
            return index;
    }
    return -1;
}

// What _wtoi reads, without its limit of 32 bits.
double ReadLeadingInteger(const wchar_t* text)
{
    while (std::iswspace(*text))
        ++text;
    const int sign = *text == L'-' ? -1 : 1;
    if (*text == L'-' || *text == L'+')
        ++text;

    double value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text)
        value = value * 10 + sign * (*text - L'0');
    return value;
}

double PowerOfTen(int exponent)
{
    double power = 1;
    for (double square = 10; exponent > 0; exponent /= 2, square *= square)
    {
        if (exponent % 2 != 0)
            power *= square;
    }
    return power;
}

bool RemovePrefix(std::wstring_view& text, std::wstring_view prefix)
{
    const bool found = text.starts_with(prefix);
    if (found)
        text.remove_prefix(prefix.size());
    return found;
}

} // namespace

CVString Number::m_scsDecimalPoint;

Number::Number(const CVString& text, bool localised) : m_dValue(0)
{
    SetStringValue(text, localised);
}

CVString Number::DecimalPoint(bool localised)
{
    if (!localised)
        return koDecimalPoint.plain;

    // The plain form is never kept: another thread, or this one later on, may have a language module.
    const OwnedStaticLibCriticalResource lock(s_oDecimalPointResource);
    if (m_scsDecimalPoint.IsBlank())
        m_scsDecimalPoint = TextResourceLoader::LoadStringW(koDecimalPoint.id);
    return m_scsDecimalPoint.IsEmpty() ? CVString(koDecimalPoint.plain) : m_scsDecimalPoint;
}

CVString Number::GetStringValue(unsigned int decimals, double threshold, bool groupThousands, bool dropTrailingZeros,
                                bool localised) const
{
    return GetStringValueHelper(decimals, threshold, localised, groupThousands, dropTrailingZeros);
}

CVString Number::GetDumpDisplayString(unsigned int decimals, double threshold) const
{
    return GetStringValue(decimals, threshold, false, false, false);
}

CVString Number::GetStringValueHelper(unsigned int decimals, double threshold, bool localised, bool groupThousands,
                                      bool dropTrailingZeros) const
{
    const bool negative = m_dValue < 0;
    RoundedParts parts = RoundAndSplit(std::abs(m_dValue), decimals, threshold);
    const int whole = SaturateToInt(negative ? -parts.whole : parts.whole);

    const CVString format = Load(negative && whole == 0 ? koNegativeZeroFormat : koWholeFormat, localised);
    CVString text = CVString::FormatString(format, whole);
    if (groupThousands)
        GroupThousands(text, negative, Load(koThousandsSeparator, localised));

    if (dropTrailingZeros)
        parts.decimals.TrimRight(L'0');
    return parts.decimals.IsEmpty() ? text : text + DecimalPoint(localised) + parts.decimals;
}

Number& Number::SetStringValue(const CVString& text, bool localised)
{
    CVString digits = Trimmed(text);
    const int point = text.IsContainNumericCharsOnly() ? -1 : FindDecimalPoint(digits, DecimalPoint(localised));
    if (digits.Find(L"0x") >= 0 || digits.Find(L"0X") >= 0)
        return SetValue(point < 0 ? ConvertHexStringToDecimalInt(digits) : 0);
    if (point < 0)
        return SetValue(ReadLeadingInteger(digits));

    // Whatever follows the separator counts as a decimal, digit or not: product data is read by this rule.
    digits.Delete(point);
    return SetValue(ReadLeadingInteger(digits) / PowerOfTen(digits.GetLength() - point));
}

long long Number::ConvertHexStringToDecimalInt64(const CVString& text)
{
    const CVString trimmed = Trimmed(text);
    std::wstring_view digits(trimmed.GetLpcwstr(), trimmed.GetLength());
    const bool negative = RemovePrefix(digits, L"-");
    if (!RemovePrefix(digits, L"0x"))
        RemovePrefix(digits, L"0X");
    RemovePrefix(digits, L"#");

    unsigned long long value = 0;
    for (const wchar_t digit : digits)
    {
        unsigned char digitValue = 0;
        if (!ByteBuffer::ConvertSingleHexCharToValue(digit, digitValue))
            return 0;
        value = value * 16 + digitValue;
    }
    return static_cast<long long>(negative ? 0 - value : value);
}

int Number::ConvertHexStringToDecimalInt(const CVString& text)
{
    return static_cast<int>(ConvertHexStringToDecimalInt64(text));
}

long Number::ConvertHexStringToDecimalLong(const CVString& text)
{
    return ConvertHexStringToDecimalInt(text);
}

CVString Number::ConvertColorRefToHexString(const unsigned long& color)
{
    return CVString::FormatString(L"#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
}
