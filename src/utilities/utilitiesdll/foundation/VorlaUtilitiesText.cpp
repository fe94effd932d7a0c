// VorlaUtilities: converting, formatting, searching and parsing text.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Compiler.h"
#include "utilities/utilitiesdll/win32/SystemMessage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <utility>

namespace
{

// Convert has the form int(Unit* out, int room).
template <class Unit, class Convert>
int ConvertTerminated(Unit* out, size_t room, Convert convert)
{
    if (!out)
        return convert(nullptr, 0);
    if (room == 0)
        return 0;
    const int written = convert(out, static_cast<int>(std::min<size_t>(room, INT_MAX)));
    out[std::max(written - 1, 0)] = 0;
    return written;
}

template <class Unit, class Convert>
ByteBuffer ConvertToBytes(Convert convert)
{
    const int count = convert(nullptr, 0);
    ByteBuffer bytes;
    bytes.resize(count * sizeof(Unit));
    if (count == 0 || convert(reinterpret_cast<Unit*>(bytes.data()), count) != count)
        bytes.clear();
    return bytes;
}

template <class Unit>
bool IsReadable(const Unit* text)
{
    // Kept, so that the compiler cannot skip the reading of the text.
    [[maybe_unused]] volatile size_t length = 0;
    return text && win32::SurvivesFault([&] { length = std::char_traits<Unit>::length(text); });
}

template <class Unit>
CVString FormatSafely(const Unit* format, va_list arguments) noexcept
try
{
    if (!IsReadable(format))
        return {};
    const CVString wideFormat(format);

    // Measuring reads every argument, and unlike formatting it can be abandoned halfway.
    va_list probe;
    va_copy(probe, arguments);
    const bool sound = win32::SurvivesFault([&] { _vscwprintf(wideFormat, probe); });
    va_end(probe);

    CVString text;
    if (sound)
        text.FormatV(wideFormat, arguments);
    return text;
}
catch (...)
{
    return {};
}

} // namespace

int VorlaUtilities::WideCharStrToMultiByteStr(const wchar_t* text, char* out, size_t outBytes)
{
    return ConvertTerminated(out, outBytes, [&](char* bytes, int room) {
        return ::WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, room, nullptr, nullptr);
    });
}

int VorlaUtilities::MultiByteStrToWideCharStr(const char* text, wchar_t* out, size_t outUnits)
{
    return ConvertTerminated(out, outUnits, [&](wchar_t* units, int room) {
        return ::MultiByteToWideChar(CP_ACP, 0, text, -1, units, room);
    });
}

ByteBuffer VorlaUtilities::UTF8_Decode(const char* text, unsigned long length)
{
    return ConvertToBytes<wchar_t>([&](wchar_t* units, int room) {
        return text ? ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), units, room) : 0;
    });
}

ByteBuffer VorlaUtilities::UTF8_Encode(const wchar_t* text, unsigned long count)
{
    return ConvertToBytes<char>([&](char* bytes, int room) {
        return text ? ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(count), bytes, room, nullptr, nullptr)
                    : 0;
    });
}

CVString VorlaUtilities::formatString(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const CVString text = formatString(format, arguments);
    va_end(arguments);
    return text;
}

CVString VorlaUtilities::formatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const CVString text = formatString(CVString(format), arguments);
    va_end(arguments);
    return text;
}

CVString VorlaUtilities::formatString(const wchar_t* format, va_list& arguments)
{
    CVString text;
    text.FormatV(format, std::exchange(arguments, nullptr));
    return text;
}

CVString VorlaUtilities::SafeFormatString(const wchar_t* format, ...) noexcept
{
    va_list arguments;
    va_start(arguments, format);
    const CVString text = FormatSafely(format, arguments);
    va_end(arguments);
    return text;
}

CVString VorlaUtilities::SafeFormatString(const char* format, ...) noexcept
{
    va_list arguments;
    va_start(arguments, format);
    const CVString text = FormatSafely(format, arguments);
    va_end(arguments);
    return text;
}

CVString VorlaUtilities::SafeFormatString(const wchar_t* format, va_list& arguments) noexcept
{
    return FormatSafely(format, std::exchange(arguments, nullptr));
}

CVString VorlaUtilities::GetFormatStringSpecificationFromVariableArgList(const char* format)
{
    return IsReadable(format) ? format : "!";
}

CVString VorlaUtilities::GetFormatStringSpecificationFromVariableArgList(const wchar_t* format)
{
    return IsReadable(format) ? format : L"!";
}

CVString VorlaUtilities::FormatLastErrorDisplayString(unsigned long code, bool withPrefix)
{
    CVString text = win32::SystemMessage(code);
    if (text.IsEmpty())
    {
        text = L"Unknown value";
        ::SetLastError(code);
    }
    if (code == ERROR_SUCCESS)
        return (withPrefix ? L"GetLastError(): " : L"") + text;
    return formatString(L"%s%lu/0x%lx: %s", withPrefix ? L"GetLastError() = " : L"", code, code, text.GetLpcwstr());
}

char* VorlaUtilities::SafeStrStrA(const char* text, const char* pattern, size_t length)
{
    if (!text || !pattern)
        return nullptr;
    // The terminator is looked for only as far as the search goes, which keeps a run of searches linear.
    const size_t patternLength = std::strlen(pattern);
    for (size_t start = 0; patternLength <= length - start; ++start)
    {
        if (std::strncmp(text + start, pattern, patternLength) == 0)
            return const_cast<char*>(text + start);
        if (text[start] == 0)
            break;
    }
    return nullptr;
}

unsigned int VorlaUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
    const char* source, unsigned long sourceLength, const char* find, const char* replacement, ByteBuffer& out)
{
    const char* const end = source + sourceLength;
    ByteBuffer replaced;
    unsigned int count = 0;
    if (find && *find && replacement)
    {
        const std::string_view newText(replacement);
        for (; const char* match = SafeStrStrA(source, find, end - source); ++count)
        {
            replaced.insert(replaced.end(), source, match);
            replaced.insert(replaced.end(), newText.begin(), newText.end());
            source = match + std::strlen(find);
        }
    }
    replaced.insert(replaced.end(), source, end);
    out.append(replaced);
    return count;
}

CVString VorlaUtilities::replaceSubString(const CVString& text, const CVString& find, const CVString& replacement)
{
    CVString result = text;
    if (find.IsEmpty() || replacement.Find(find) >= 0)
        return result;

    // Searching again after a longer replacement could go on for ever.
    if (replacement.GetLength() > find.GetLength())
    {
        result.Replace(find, replacement);
        return result;
    }
    // A match that a replacement forms must overlap it, so the search need not go back further than that.
    for (int match = result.Find(find); match >= 0; match = result.Find(find, match - find.GetLength()))
    {
        result.Delete(match, find.GetLength());
        result.Insert(match, replacement);
    }
    return result;
}

wchar_t* VorlaUtilities::getCharPtr(const CVString& text)
{
    return const_cast<CVString&>(text).GetBuffer();
}

void VorlaUtilities::parseCharacterSeparatedStrings(std::vector<CVString>& out, const CVString& text, wchar_t separator,
                                                    bool keepOrder, bool trim)
{
    std::vector<CVString> pieces = text.Tokenize(separator);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    {
        if (trim)
        {
            piece->TrimLeft();
            piece->TrimRight();
        }
        if (!piece->IsEmpty())
            out.push_back(*piece);
    }
    if (keepOrder)
        std::ranges::reverse(out);
}

bool VorlaUtilities::WalkBufferToGetNextCharacter(const wchar_t*& cursor, int& remaining, wchar_t& out)
{
    if (remaining <= 0)
        return false;
    out = *cursor++;
    --remaining;
    return true;
}

bool VorlaUtilities::WalkBufferToParseWholeDecimalNumber(const wchar_t*& cursor, int& remaining,
                                                         NegativeNumAllowedEnum allow, int& out)
{
    constexpr int knBase = 10;
    const auto takeBetween = [&](wchar_t first, wchar_t last, wchar_t& unit) {
        return remaining > 0 && *cursor >= first && *cursor <= last &&
               WalkBufferToGetNextCharacter(cursor, remaining, unit);
    };

    wchar_t sign = L'+';
    if (!takeBetween(L'+', L'+', sign) && allow == NNAE_NEGATIVE_ALLOWED)
        takeBetween(L'-', L'-', sign);

    wchar_t digit = 0;
    long long value = 0;
    while (takeBetween(L'0', L'9', digit))
        value = std::min<long long>(value * knBase + (digit - L'0'), UINT_MAX);
    if (sign == L'-')
        value = -value;

    if (digit == 0 || !std::in_range<int>(value))
        return false;
    out = static_cast<int>(value);
    return true;
}
