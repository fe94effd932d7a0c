#include "utilities/utilitiesdll/foundation/CVString.h"

#include "support/Test.h"

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

using testing::ElementsAre;

namespace
{

std::wstring Units(const CVString& text)
{
    return {text.GetLpcwstr(), static_cast<size_t>(text.GetLength())};
}

bool Share(const CVString& first, const CVString& second)
{
    return first.GetLpcwstr() == second.GetLpcwstr();
}

// One random edit, made to a string and to its model. Its text argument points into the string itself.
void EditBoth(std::mt19937& random, CVString& string, std::wstring& model)
{
    const auto upTo = [&](size_t limit) { return static_cast<int>(random() % (limit + 1)); };
    const int index = upTo(model.size());
    const int count = upTo(40);
    const wchar_t unit = L"abc "[upTo(3)];
    const int tailStart = std::max(0, static_cast<int>(model.size()) - count);
    const wchar_t* ownTail = string.GetLpcwstr() + tailStart;
    const std::wstring tail = model.substr(tailStart);

    switch (upTo(8))
    {
    case 0:
        string += ownTail;
        model += tail;
        break;
    case 1:
        string.Insert(index, ownTail);
        model.insert(index, tail);
        break;
    case 2:
        string.Insert(index, unit);
        model.insert(index, 1, unit);
        break;
    case 3:
        EXPECT_EQ(string.Delete(index, count), static_cast<int>(model.size()));
        model.erase(index, count);
        break;
    case 4:
        string = string.GetLpcwstr() + index / 8;
        model.erase(0, index / 8);
        break;
    case 5:
        EXPECT_EQ(string.Remove(unit), static_cast<int>(std::erase(model, unit)));
        break;
    case 6: {
        const std::wstring replacement = tail.substr(tail.size() - std::min<size_t>(tail.size(), count % 4));
        string.Replace(L"ab", ownTail + tail.size() - replacement.size());
        for (size_t at = 0; (at = model.find(L"ab", at)) != model.npos; at += replacement.size())
            model.replace(at, 2, replacement);
        break;
    }
    case 7:
        string.TrimLeft();
        string.TrimRight(L"c ");
        model.erase(0, model.find_first_not_of(L' '));
        model.erase(model.find_last_not_of(L"c ") + 1);
        break;
    default:
        string = unit + string.Mid(index / 8, 600) + L"ab c";
        model = unit + model.substr(index / 8, 600) + L"ab c";
    }
}

TEST(CVString, EditsOfSharedCopiesMatchAModelAndLeaveTheOthersAlone)
{
    std::mt19937 random(20);
    CVString strings[4];
    std::wstring models[4];
    for (int step = 0; step < 20'000; ++step)
    {
        const size_t target = random() % 4;
        if (const size_t source = random() % 12; source < 4)
        {
            strings[target] = strings[source];
            models[target] = models[source];
        }
        EditBoth(random, strings[target], models[target]);
        for (size_t index = 0; index < 4; ++index)
        {
            ASSERT_EQ(Units(strings[index]), models[index]) << "step " << step;
            ASSERT_EQ(strings[index].GetAt(strings[index].GetLength()), 0);
        }
    }
}

TEST(CVString, ChangesInPlaceTouchOnlyTheirOwnCopy)
{
    const std::pair<std::function<void(CVString&)>, const wchar_t*> cases[] = {
        {[](CVString& text) { text.MakeUpper(); }, L"AB-1 AB"},
        {[](CVString& text) { text.MakeLower(); }, L"ab-1 ab"},
        {[](CVString& text) { text.MakeReverse(); }, L"ba 1-bA"},
        {[](CVString& text) { text.SetAt(2, L'+'); }, L"Ab+1 ab"},
        {[](CVString& text) { text.GetBuffer(0)[0] = L'x'; }, L"xb-1 ab"},
        {[](CVString& text) { text.ReleaseBuffer(2); }, L"Ab"},
        {[](CVString& text) { text.Empty(); }, L""},
        {[](CVString& text) { text.TrimLeft(L'A'); }, L"b-1 ab"},
        {[](CVString& text) { text.TrimLeft(nullptr); }, L"Ab-1 ab"},
        {[](CVString& text) { text.Delete(-3, INT_MAX); }, L""},
        {[](CVString& text) { EXPECT_EQ(text.Insert(99, L"yz"), 9); }, L"Ab-1 abyz"},
        {[](CVString& text) { EXPECT_EQ(text.Replace(L'b', L'c'), 2); }, L"Ac-1 ac"},
        {[](CVString& text) { EXPECT_EQ(text.Replace(L"", L"x"), 0); }, L"Ab-1 ab"},
        {[](CVString& text) { EXPECT_EQ(text.ReplaceNoCase(L"AB", nullptr), 2); }, L"-1 "},
        {[](CVString& text) { EXPECT_EQ(text.Filter(L"b-"), 4); }, L"A1 a"},
        {[](CVString& text) { EXPECT_EQ(text.Filter(false, true, L"b-"), 4); }, L"b-1b"},
        {[](CVString& text) { text.Filter(true, false, L""); }, L"Abab"},
    };
    const CVString shared(L"Ab-1 ab");
    for (const auto& [change, expected] : cases)
    {
        CVString copy = shared;
        change(copy);
        EXPECT_EQ(Units(copy), expected);
        ASSERT_EQ(Units(shared), L"Ab-1 ab");
    }
}

TEST(CVString, CapacityGoesByClassesAndIsExactAbove512)
{
    for (const auto& [length, capacity] :
         std::map<int, int>{{0, 0}, {1, 6}, {7, 12}, {17, 20}, {33, 64}, {512, 512}, {513, 513}})
        EXPECT_EQ(CVString(L'x', length).GetAllocLength(), capacity);

    CVString text(L'x', 20);
    const wchar_t* buffer = text;
    text = CVString(CVString());
    text = L"aXb";
    text.Replace(L"X", L"");
    text += L"cde";
    EXPECT_EQ(text.GetBuffer(5), buffer);
    text.FreeExtra();
    EXPECT_EQ(text.GetAllocLength(), 6);
    EXPECT_EQ(text, L"abcde");
}

TEST(CVString, ALockedBufferIsNeverShared)
{
    CVString locked(L"text");
    const wchar_t* buffer = locked.LockBuffer();
    EXPECT_FALSE(Share(CVString(locked), locked));
    locked.Empty();
    locked = CVString(L"other");
    EXPECT_EQ(locked.GetLpcwstr(), buffer);
    locked.UnlockBuffer();
    EXPECT_TRUE(Share(CVString(locked), locked));
    EXPECT_TRUE(Share(locked.Mid(-3, 99), locked));
}

TEST(CVString, CopiesMayComeAndGoOnSeveralThreads)
{
    CVString shared(L"shared");
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread)
            threads.emplace_back([&] { std::vector<CVString>(200'000, shared); });
    }
    const wchar_t* buffer = shared;
    EXPECT_EQ(shared.GetBuffer(), buffer) << "the count is not back at 1";
}

TEST(CVString, SearchesAndPiecesStayInsideTheText)
{
    const CVString text(L"abcABC");
    EXPECT_EQ(text.Find(L'c', 6), -1);
    EXPECT_EQ(text.Find(L"", 6), 6);
    EXPECT_EQ(text.Find(L"", 7), -1);
    EXPECT_EQ(text.Find(L"BC"), 4);
    EXPECT_EQ(text.FindNoCase(L"BC"), 1);
    EXPECT_EQ(text.FindNoCase(L'a', 1), 3);
    EXPECT_EQ(text.ReverseFind(L'b'), 1);
    EXPECT_THAT((std::vector{text.Mid(-3, 2), text.Mid(11), text.Mid(4, INT_MAX), text.Left(-1), text.Right(2),
                             text.Right(9), text.SpanIncluding(L"ba"), text.SpanExcluding(L"A")}),
                ElementsAre(L"ab", L"", L"BC", L"", L"BC", L"abcABC", L"ab", L"abc"));
}

TEST(CVString, ComparesByUnsignedUnitsNotByAddress)
{
    EXPECT_EQ(CVString(L"\xFFFF").Compare(L"a"), 0xFFFF - L'a');
    EXPECT_EQ(CVString(L"ab").Compare(L"abc"), -L'c');
    EXPECT_EQ(CVString(L"ab").CompareNoCase(L"AB"), 0);
    EXPECT_EQ((std::map<CVString, int>{{L"b", 1}, {L"B", 2}}.at(CVString(L"b"))), 1);
    EXPECT_EQ(CVString(L"ab").GetHashValue(), 3105u);
}

TEST(CVString, KeepsZeroUnitsAndReplacesBeyondThem)
{
    CVString text(L"aaa\0aa", 6);
    EXPECT_EQ(text.Replace(L"aa", L"b"), 2);
    EXPECT_EQ(Units(text), std::wstring(L"ba\0b", 4));
    EXPECT_THAT(text.Tokenize(L'a'), ElementsAre(L"b", L""));
}

TEST(CVString, SplitsAndClassifies)
{
    EXPECT_THAT(CVString(L"a,,b,").Tokenize(L','), ElementsAre(L"a", L"", L"b", L""));
    EXPECT_THAT(CVString().Tokenize(L','), ElementsAre(L""));
    EXPECT_THAT(CVString(L" \tone \t two ").TokenizeUsingWhitespace(), ElementsAre(L"one", L"two"));
    EXPECT_THAT(CVString(L"  ").TokenizeUsingWhitespace(), ElementsAre(L""));
    EXPECT_TRUE(CVString().IsBlank() && CVString(L"  ").IsBlank() && !CVString(L" \t").IsBlank());
    EXPECT_TRUE(CVString(L"09").IsContainNumericCharsOnly());
    EXPECT_FALSE(CVString().IsContainNumericCharsOnly() || CVString(L"-1").IsContainNumericCharsOnly());
}

TEST(CVString, ConvertsEightBitTextAndAlwaysTerminatesIt)
{
    const CVString text("\x80 5");
    EXPECT_EQ(text, L"\x20AC 5");
    EXPECT_THAT(text.GetAsMultiByte(CP_UTF8), ElementsAre('\xE2', '\x82', '\xAC', ' ', '5', 0));

    char bytes[5] = "####";
    EXPECT_EQ(text.GetAsMultiByte(bytes, 3), 0);
    EXPECT_LT(std::strlen(bytes), 3u);
    EXPECT_EQ(text.GetAsMultiByte(bytes, 4), 4);
    EXPECT_STREQ(bytes, "\x80 5");
}

TEST(CVString, FormatsEveryConversionWhole)
{
    const std::wstring big(5000, L'x');
    CVString text;
    text.Format(L"%s|%S|%hs|%I64X|%lld|%E|%ws|%s|%s", L"wide", "narrow", "short", 0xAB00000000CDull, -1LL << 40, 1.5,
                L"ws", big.c_str(), L"end");
    wchar_t exponent[32]{};
    _snwprintf(exponent, 31, L"%E", 1.5);
    EXPECT_EQ(Units(text),
              L"wide|narrow|short|AB00000000CD|-1099511627776|" + std::wstring(exponent) + L"|ws|" + big + L"|end");

    text = L"own %s!";
    text.Format(text.GetLpcwstr() + 4, text.GetLpcwstr() + 1);
    EXPECT_EQ(text, L"wn %s!!");
}

TEST(CVString, LoadsAndFormatsResources)
{
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    CVString text;
    for (const int length : {255, 600, 0})
    {
        EXPECT_EQ(text.LoadStringW(module, length), length > 0);
        EXPECT_EQ(text.GetLength(), length);
    }
    text.Format(module, 1, L"job", 3);
    EXPECT_EQ(text, L"job has 3 pages");
    text.FormatMessageW(module, 2, L"a", L"b");
    EXPECT_EQ(text, L"b before a");
    EXPECT_STREQ(Thrown<char*>([&] { text.FormatMessageW(module, 3); }).value_or(nullptr),
                 "CVString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n");
}

} // namespace
