// VorlaUtilities and CVString: Base64.

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <string_view>

namespace
{

constexpr std::wstring_view kszAlphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::wstring_view kszLineBreak = L"\r\n";
constexpr int knDigitBits = 6;
constexpr int knGroupBytes = 3;
constexpr int knGroupDigits = 4;
constexpr int knLineDigits = 76;
constexpr int knLineBytes = knLineDigits / knGroupDigits * knGroupBytes;

constexpr signed char kchNoDigit = -1;
constexpr auto kaDigitValues = [] {
    std::array<signed char, SCHAR_MAX + 1> values{};
    values.fill(kchNoDigit);
    for (size_t value = 0; value < kszAlphabet.size(); ++value)
        values[kszAlphabet[value]] = static_cast<signed char>(value);
    return values;
}();

int DigitValue(wchar_t unit)
{
    return unit < kaDigitValues.size() ? kaDigitValues[unit] : kchNoDigit;
}

// Writes the digits for one to three bytes and returns where they end.
wchar_t* WriteGroup(std::span<const unsigned char> bytes, bool padded, wchar_t* out)
{
    unsigned int bits = 0;
    for (int index = 0; index < knGroupBytes; ++index)
        bits = (bits << CHAR_BIT) | (index < std::ssize(bytes) ? bytes[index] : 0);
    for (int digit = 0; digit < knGroupDigits; ++digit)
    {
        if (digit <= std::ssize(bytes))
            *out++ = kszAlphabet[(bits >> (knGroupDigits - 1 - digit) * knDigitBits) % kszAlphabet.size()];
        else if (padded)
            *out++ = L'=';
    }
    return out;
}

} // namespace

int VorlaUtilities::Base64EncodeGetRequiredLength(int length, unsigned long flags)
{
    if (length < 0)
        return 0;
    if (length > INT_MAX / knGroupDigits)
        Raise<ExceptionInvalidArgument>(L"VorlaUtilities::Base64EncodeGetRequiredLength");

    const int digits = length * knGroupDigits / knGroupBytes + (flags & kulBase64NoPadding ? 0 : length % knGroupBytes);
    const int groups = (digits + knGroupDigits - 1) / knGroupDigits;
    const int lineBreaks = flags & kulBase64NoLineBreaks ? 0 : digits / knLineDigits + 1;
    return groups * knGroupDigits + lineBreaks * static_cast<int>(kszLineBreak.size());
}

int VorlaUtilities::Base64DecodeGetRequiredLength(int length)
{
    return std::max(length, 0);
}

int VorlaUtilities::Base64Encode(const unsigned char* data, int length, wchar_t* out, int* outLength,
                                 unsigned long flags)
{
    if (!data || !out || !outLength || length < 0 || *outLength < Base64EncodeGetRequiredLength(length, flags))
        return FALSE;

    wchar_t* end = out;
    for (int done = 0; done < length;)
    {
        const int count = std::min(length - done, knGroupBytes);
        end = WriteGroup({data + done, data + done + count}, !(flags & kulBase64NoPadding), end);
        done += count;
        if (done % knLineBytes == 0 && !(flags & kulBase64NoLineBreaks))
            end = std::ranges::copy(kszLineBreak, end).out;
    }
    *outLength = static_cast<int>(end - out);
    return TRUE;
}

int VorlaUtilities::Base64Decode(const wchar_t* text, int length, unsigned char* out, int* outLength)
{
    if (!outLength)
        return FALSE;

    const int room = out ? std::max(*outLength, 0) : 0;
    const std::wstring_view digits(text, text && length > 0 ? wcsnlen(text, length) : 0);
    int count = 0;
    unsigned int bits = 0;
    int bitCount = 0;
    for (const wchar_t unit : digits)
    {
        const int value = DigitValue(unit);
        if (value == kchNoDigit)
            continue;
        bits = (bits << knDigitBits) | value;
        bitCount += knDigitBits;
        if (bitCount < CHAR_BIT)
            continue;
        bitCount -= CHAR_BIT;
        if (count < room)
            out[count] = static_cast<unsigned char>(bits >> bitCount);
        ++count;
    }
    *outLength = count;
    return count <= room;
}

CVString CVString::Base64EncodeUnicodeString() const
{
    return Base64EncodeBinaryData(ByteBuffer(*this));
}

CVString CVString::Base64DecodeAsUnicodeString() const
{
    ByteBuffer bytes = Base64DecodeAsBinaryData();
    if (bytes.size() % sizeof(wchar_t) != 0)
        bytes.appendNullByte();
    return bytes.getAsStringValue();
}

CVString CVString::Base64EncodeBinaryData(const ByteBuffer& bytes)
{
    CVString text;
    if (bytes.empty())
        return text;
    const auto size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
    int length = VorlaUtilities::Base64EncodeGetRequiredLength(size);
    VorlaUtilities::Base64Encode(bytes.data(), size, text.GetBuffer(length), &length);
    text.ReleaseBuffer(length);
    return text;
}

ByteBuffer CVString::Base64DecodeAsBinaryData() const
{
    int size = VorlaUtilities::Base64DecodeGetRequiredLength(GetLength());
    ByteBuffer bytes;
    bytes.resize(size);
    VorlaUtilities::Base64Decode(m_pchData, GetLength(), bytes.data(), &size);
    bytes.resize(size);
    return bytes;
}
