// CVString: comparing, searching, cutting and changing the text.

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <shlwapi.h>
#include <string>
#include <string_view>

namespace
{

const wchar_t* SearchOrdinal(const wchar_t* text, const wchar_t* wanted)
{
    return *wanted ? std::wcsstr(text, wanted) : text;
}

const wchar_t* SearchNoCase(const wchar_t* text, const wchar_t* wanted)
{
    return *wanted ? ::StrStrIW(text, wanted) : text;
}

bool IsSpace(wchar_t unit)
{
    return std::iswspace(unit) != 0;
}

bool IsAsciiDigit(wchar_t unit)
{
    return unit >= L'0' && unit <= L'9';
}

bool IsAsciiLetter(wchar_t unit)
{
    return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

auto Is(wchar_t wanted)
{
    return [wanted](wchar_t unit) { return unit == wanted; };
}

// Keeps its own copy of the set, which may be the very text that is being changed.
auto IsIn(const wchar_t* set)
{
    return [units = std::wstring(set ? set : L"")](wchar_t unit) { return units.find(unit) != std::wstring::npos; };
}

template <class Matches>
void CutTrailing(CVString& string, const Matches& matches)
{
    const std::wstring_view text(string.GetBuffer());
    const auto kept = std::find_if_not(text.rbegin(), text.rend(), matches);
    if (kept != text.rbegin())
        string.ReleaseBuffer(static_cast<int>(text.rend() - kept));
}

template <class Matches>
void CutLeading(CVString& string, const Matches& matches)
{
    const std::wstring_view text(string.GetBuffer());
    string.Delete(0, static_cast<int>(std::ranges::find_if_not(text, matches) - text.begin()));
}

template <class Matches>
int RemoveAll(CVString& string, const Matches& matches)
{
    wchar_t* text = string.GetBuffer();
    string.ReleaseBuffer(static_cast<int>(std::remove_if(text, text + string.GetLength(), matches) - text));
    return string.GetLength();
}

} // namespace

int CVString::Compare(const wchar_t* other) const
{
    const wchar_t* own = m_pchData;
    for (; *other && *own == *other; ++own)
        ++other;
    return *own - *other;
}

int CVString::CompareNoCase(const wchar_t* other) const
{
    return _wcsicmp(m_pchData, other);
}

unsigned long long CVString::GetHashValue() const
{
    constexpr unsigned kuMultiplier = 31;
    unsigned long long hash = 0;
    for (const wchar_t unit : std::wstring_view(m_pchData))
        hash = hash * kuMultiplier + unit;
    return hash;
}

int CVString::IndexOf(const wchar_t* match) const
{
    return match ? static_cast<int>(match - m_pchData) : -1;
}

int CVString::Find(wchar_t unit, int start) const
{
    start = std::max(start, 0);
    return start < GetLength() ? IndexOf(std::wcschr(m_pchData + start, unit)) : -1;
}

int CVString::Find(const wchar_t* text, int start) const
{
    return start <= GetLength() ? IndexOf(SearchOrdinal(m_pchData + std::max(start, 0), text)) : -1;
}

int CVString::FindNoCase(wchar_t unit, int start) const
{
    start = std::max(start, 0);
    return start < GetLength() ? IndexOf(::StrChrIW(m_pchData + start, unit)) : -1;
}

int CVString::FindNoCase(const wchar_t* text, int start) const
{
    return start <= GetLength() ? IndexOf(SearchNoCase(m_pchData + std::max(start, 0), text)) : -1;
}

int CVString::ReverseFind(wchar_t unit) const
{
    return IndexOf(std::wcsrchr(m_pchData, unit));
}

CVString CVString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return count == GetLength() ? *this : CVString(m_pchData + first, count);
}

CVString CVString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CVString CVString::Left(int count) const
{
    return Mid(0, count);
}

CVString CVString::Right(int count) const
{
    return Mid(GetLength() - std::max(count, 0));
}

CVString CVString::SpanIncluding(const wchar_t* set) const
{
    return Left(static_cast<int>(std::wcsspn(m_pchData, set)));
}

CVString CVString::SpanExcluding(const wchar_t* set) const
{
    return Left(static_cast<int>(std::wcscspn(m_pchData, set)));
}

void CVString::MakeUpper()
{
    _wcsupr(GetBuffer());
}

void CVString::MakeLower()
{
    _wcslwr(GetBuffer());
}

void CVString::MakeReverse()
{
    _wcsrev(GetBuffer());
}

void CVString::TrimRight()
{
    CutTrailing(*this, IsSpace);
}

void CVString::TrimRight(wchar_t unit)
{
    CutTrailing(*this, Is(unit));
}

void CVString::TrimRight(const wchar_t* set)
{
    CutTrailing(*this, IsIn(set));
}

void CVString::TrimLeft()
{
    CutLeading(*this, IsSpace);
}

void CVString::TrimLeft(wchar_t unit)
{
    CutLeading(*this, Is(unit));
}

void CVString::TrimLeft(const wchar_t* set)
{
    CutLeading(*this, IsIn(set));
}

int CVString::Delete(int index, int count)
{
    const int length = GetLength();
    index = std::max(index, 0);
    if (count <= 0 || index >= length)
        return length;

    count = std::min(count, length - index);
    wchar_t* text = GetBuffer();
    std::copy(text + index + count, text + length, text + index);
    SetLength(length - count);
    return length;
}

int CVString::Insert(int index, wchar_t unit)
{
    return InsertUnits(index, 1, &unit);
}

int CVString::Insert(int index, const wchar_t* text)
{
    const CVString separate(text);
    return separate.IsEmpty() ? GetLength() : InsertUnits(index, separate.GetLength(), separate);
}

int CVString::InsertUnits(int index, int count, const wchar_t* units)
{
    const int oldLength = GetLength();
    const int newLength = CheckedLength(static_cast<long long>(oldLength) + count);
    index = std::clamp(index, 0, oldLength);

    wchar_t* text = GetBuffer(newLength);
    std::copy_backward(text + index, text + oldLength, text + newLength);
    std::copy_n(units, count, text + index);
    SetLength(newLength);
    return newLength;
}

int CVString::Replace(wchar_t oldUnit, wchar_t newUnit)
{
    if (oldUnit == newUnit)
        return 0;
    wchar_t* text = GetBuffer();
    const auto count = std::count(text, text + GetLength(), oldUnit);
    std::replace(text, text + GetLength(), oldUnit, newUnit);
    return static_cast<int>(count);
}

int CVString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    return ReplaceMatches(oldText, newText, SearchOrdinal);
}

int CVString::ReplaceNoCase(const wchar_t* oldText, const wchar_t* newText)
{
    return ReplaceMatches(oldText, newText, SearchNoCase);
}

// Searches each 0-separated segment of the text in turn.
std::vector<int> CVString::FindAll(const wchar_t* wanted, Search search) const
{
    const int wantedLength = SafeStrlen(wanted);
    std::vector<int> matches;
    for (int position = 0; wantedLength > 0 && position < GetLength();)
    {
        const int match = IndexOf(search(m_pchData + position, wanted));
        if (match >= 0 && wantedLength <= GetLength() - match)
        {
            matches.push_back(match);
            position = match + wantedLength;
        }
        else
        {
            position += SafeStrlen(m_pchData + position) + 1;
        }
    }
    return matches;
}

int CVString::ReplaceMatches(const wchar_t* oldText, const wchar_t* newText, Search search)
{
    const std::vector<int> matches = FindAll(oldText, search);
    if (matches.empty())
        return 0;

    const CVString replacement(newText);
    const int matchLength = SafeStrlen(oldText);
    const int oldLength = GetLength();
    const int newLength = CheckedLength(oldLength + (replacement.GetLength() - matchLength) * std::ssize(matches));

    // Moved to the end of the room first, the old text is always read before the new text overwrites it.
    wchar_t* out = GetBuffer(newLength);
    const wchar_t* old = std::wmemmove(out + std::max(newLength - oldLength, 0), out, oldLength);
    int read = 0;
    for (const int match : matches)
    {
        out = std::wmemmove(out, old + read, match - read) + (match - read);
        out = std::copy_n(replacement.m_pchData, replacement.GetLength(), out);
        read = match + matchLength;
    }
    std::wmemmove(out, old + read, oldLength - read);
    SetLength(newLength);
    return static_cast<int>(matches.size());
}

int CVString::Remove(wchar_t unit)
{
    const int length = GetLength();
    return length - RemoveAll(*this, Is(unit));
}

int CVString::Filter(const CVString& removed)
{
    return RemoveAll(*this, IsIn(removed));
}

int CVString::Filter(bool letters, bool digits, const CVString& allowed)
{
    const auto isAllowed = IsIn(allowed);
    return RemoveAll(*this, [&](wchar_t unit) {
        return !((letters && IsAsciiLetter(unit)) || (digits && IsAsciiDigit(unit)) || isAllowed(unit));
    });
}

BOOL CVString::IsBlank() const
{
    return std::ranges::all_of(std::wstring_view(m_pchData), Is(L' '));
}

BOOL CVString::IsContainNumericCharsOnly() const
{
    return !IsEmpty() && std::all_of(m_pchData, m_pchData + GetLength(), IsAsciiDigit);
}

std::vector<CVString> CVString::Tokenize(wchar_t separator) const
{
    const std::wstring_view text(m_pchData);
    std::vector<CVString> pieces;
    pieces.reserve(std::ranges::count(text, separator) + 1);
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find(separator, start), text.size());
        pieces.emplace_back(m_pchData + start, static_cast<int>(end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<CVString> CVString::TokenizeUsingWhitespace() const
{
    const wchar_t* const end = m_pchData + SafeStrlen(m_pchData);
    std::vector<CVString> words;
    for (const wchar_t* word = m_pchData; (word = std::find_if_not(word, end, IsSpace)) != end;)
    {
        const wchar_t* wordEnd = std::find_if(word, end, IsSpace);
        words.emplace_back(word, static_cast<int>(wordEnd - word));
        word = wordEnd;
    }
    if (words.empty())
        words.emplace_back();
    return words;
}
