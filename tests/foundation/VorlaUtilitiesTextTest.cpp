#include "support/ImportSwap.h"
#include "support/MessageBoxes.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <wtsapi32.h>

using testing::ElementsAre;

namespace
{

TEST(TextConversion, ATooSmallBufferIsStillTerminated)
{
    char bytes[4] = {'#', '#', '#', '#'};
    wchar_t units[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(VorlaUtilities::WideCharStrToMultiByteStr(L"text", nullptr, 0), 5);
    EXPECT_EQ(VorlaUtilities::WideCharStrToMultiByteStr(L"text", bytes, 0), 0);
    EXPECT_EQ(VorlaUtilities::WideCharStrToMultiByteStr(L"text", bytes, 4), 0);
    EXPECT_EQ(VorlaUtilities::MultiByteStrToWideCharStr("text", units, 4), 0);
    EXPECT_THAT(bytes, testing::Contains(0));
    EXPECT_THAT(units, testing::Contains(0));
    EXPECT_EQ(VorlaUtilities::MultiByteStrToWideCharStr("\x80", units, 4), 2);
    EXPECT_STREQ(units, L"\x20AC");
}

TEST(TextConversion, Utf8HasNoSpecialCaseForOneCharacter)
{
    EXPECT_EQ(VorlaUtilities::UTF8_Decode("\xC3\xA9", 2), Hex("E900"));
    EXPECT_EQ(VorlaUtilities::UTF8_Decode("A", 1), Hex("4100"));
    EXPECT_EQ(VorlaUtilities::UTF8_Decode("A", ULONG_MAX), Hex("4100 0000"));
    EXPECT_EQ(VorlaUtilities::UTF8_Decode("A\0B", 3), Hex("4100 0000 4200"));
    EXPECT_EQ(VorlaUtilities::UTF8_Decode(nullptr, 1), ByteBuffer());
    EXPECT_EQ(VorlaUtilities::UTF8_Encode(L"\xE9", 1), Hex("C3A9"));
}

TEST(TextFormatting, LongResultsAndLongFormatsComeOutWhole)
{
    const CVString big(L'x', 5000);
    EXPECT_EQ(VorlaUtilities::formatString("%s%d", big.GetLpcwstr(), 1), big + L'1');
    EXPECT_EQ(VorlaUtilities::formatString((std::string(5000, 'x') + "%d").c_str(), 1), big + L'1');
    EXPECT_EQ(VorlaUtilities::SafeFormatString("%s%d", big.GetLpcwstr(), 1), big + L'1');
}

TEST(TextFormatting, TheSafeFormsSurviveWildPointersAndALackOfMemory)
{
    const auto* wild = reinterpret_cast<const wchar_t*>(0x10);
    {
        const ExpectedFault fault;
        EXPECT_EQ(VorlaUtilities::SafeFormatString(L"a%sb", wild), L"");
        EXPECT_EQ(VorlaUtilities::SafeFormatString("a%Sb", wild), L"");
        EXPECT_EQ(VorlaUtilities::SafeFormatString(wild), L"");
        EXPECT_EQ(VorlaUtilities::GetFormatStringSpecificationFromVariableArgList(wild), L"!");
    }
    EXPECT_EQ(VorlaUtilities::GetFormatStringSpecificationFromVariableArgList("%d"), L"%d");
    const Allocations failing(2);
    EXPECT_EQ(VorlaUtilities::SafeFormatString(L"%d", 1), L"");
}

TEST(TextFormatting, DescribesAnErrorWithTheSystemsText)
{
    const auto systemText = [](DWORD code) {
        wchar_t text[512]{};
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                         nullptr);
        return CVString(text);
    };
    EXPECT_EQ(VorlaUtilities::FormatLastErrorDisplayString(193, true),
              L"GetLastError() = 193/0xc1: " + systemText(193));
    EXPECT_EQ(VorlaUtilities::FormatLastErrorDisplayString(0, true), L"GetLastError(): " + systemText(0));
    EXPECT_EQ(VorlaUtilities::FormatLastErrorDisplayString(65000, false), L"65000/0xfde8: Unknown value");
    EXPECT_EQ(::GetLastError(), 65000u);
}

TEST(TextSearching, EightBitSearchesStopAtTheLengthAndTheTerminator)
{
    const char text[] = "abab\0ab";
    EXPECT_EQ(VorlaUtilities::SafeStrStrA(text, "ba", 3), text + 1);
    EXPECT_EQ(VorlaUtilities::SafeStrStrA(text, "ba", 2), nullptr);
    EXPECT_EQ(VorlaUtilities::SafeStrStrA(text + 3, "ab", 4), nullptr);
    EXPECT_EQ(VorlaUtilities::SafeStrStrA(text, "", 0), text);

    ByteBuffer out = Bytes(">");
    EXPECT_EQ(VorlaUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer("aaa-aab", 6, "aa", "xyz", out),
              2u);
    EXPECT_EQ(VorlaUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer("aa", 2, "", "x", out), 0u);
    EXPECT_EQ(out, Bytes(">xyza-xyzaa"));
}

TEST(TextSearching, ReplacingAgainAlwaysEnds)
{
    EXPECT_EQ(VorlaUtilities::replaceSubString(L"aaa", L"a", L"ba"), L"aaa");
    EXPECT_EQ(VorlaUtilities::replaceSubString(L"aaabbb!", L"ab", L""), L"!");
    EXPECT_EQ(VorlaUtilities::replaceSubString(L"aaab", L"ab", L"ba"), L"baaa");
    EXPECT_EQ(VorlaUtilities::replaceSubString(L"aab", L"ab", L"bbaa"), L"abbaa");
}

TEST(TextParsing, KeepingTheOrderReversesEarlierElementsToo)
{
    std::vector<CVString> pieces;
    VorlaUtilities::parseCharacterSeparatedStrings(pieces, L"a, b,,c", L',', false, false);
    EXPECT_THAT(pieces, ElementsAre(L"c", L" b", L"a"));
    VorlaUtilities::parseCharacterSeparatedStrings(pieces, L"x; ; y", L';', true, true);
    EXPECT_THAT(pieces, ElementsAre(L"x", L"y", L"a", L" b", L"c"));
}

TEST(TextParsing, ReadsWholeNumbersThatFitAnInt)
{
    const struct
    {
        const wchar_t* text;
        bool negativeAllowed;
        std::optional<int> value;
        int left;
    } cases[] = {{L"+7x", false, 7, 1},
                 {L"-12", true, -12, 0},
                 {L"-12", false, {}, 3},
                 {L"+", true, {}, 0},
                 {L"-2147483648", true, INT_MIN, 0},
                 {L"2147483648", true, {}, 0},
                 {L"4294967298", true, {}, 0},
                 {L"99999999999999999999999", true, {}, 0}};
    for (auto [cursor, negativeAllowed, expected, left] : cases)
    {
        SCOPED_TRACE(CVString(cursor));
        int remaining = ::lstrlenW(cursor);
        int value = 0;
        const bool read = VorlaUtilities::WalkBufferToParseWholeDecimalNumber(
            cursor, remaining,
            negativeAllowed ? VorlaUtilities::NNAE_NEGATIVE_ALLOWED : VorlaUtilities::NNAE_NEGATIVE_NOT_ALLOWED, value);
        EXPECT_EQ(read ? std::optional(value) : std::nullopt, expected);
        EXPECT_EQ(remaining, left);
    }
}

TEST(NoHangMessageBox, FallsBackToALocalBox)
{
    const auto refused = SWAP_IMPORT(WTSSendMessageW, [](auto...) { return FALSE; });
    const MessageBoxes boxes(IDNO);
    EXPECT_FALSE(VorlaUtilities::MayBeANonInteractiveProcess());
    EXPECT_EQ(VorlaUtilities::NoHangDebugMessageBox(nullptr, L"100%s", L"Title", MB_YESNO), IDNO);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, L"Title (Process: foundation_tests.exe) (MB_SERVICE_NOTIFICATION)");
    EXPECT_EQ(boxes.Shown()[0].text, L"100%s");
}

TEST(NoHangMessageBox, AServiceAsksTheFirstActiveSession)
{
    WTS_SESSION_INFOW sessions[] = {{0, nullptr, WTSDisconnected}, {4, nullptr, WTSActive}, {5, nullptr, WTSActive}};
    const auto sessionZero =
        SWAP_IMPORT(ProcessIdToSessionId, [](DWORD, DWORD* session) { return *session = 0, TRUE; });
    const auto listed =
        SWAP_IMPORT(WTSEnumerateSessionsW, [&](HANDLE, DWORD, DWORD, WTS_SESSION_INFOW** list, DWORD* count) {
            *list = sessions;
            *count = 3;
            return TRUE;
        });
    const auto freed = SWAP_IMPORT(WTSFreeMemory, [&](void* list) { EXPECT_EQ(list, sessions); });
    const auto sent =
        SWAP_IMPORT(WTSSendMessageW, [](HANDLE, DWORD session, wchar_t* title, DWORD titleBytes, wchar_t* text, DWORD,
                                        DWORD style, DWORD timeout, DWORD* answer, BOOL wait) {
            EXPECT_EQ(session, 4u);
            EXPECT_EQ(CVString(title, titleBytes / 2), L"Title (Non-Interactive Process: foundation_tests.exe)");
            EXPECT_EQ(CVString(text).Find(L"Text\n\nWARNING: This message may"), 0);
            EXPECT_EQ(style, 0x210004u);
            EXPECT_TRUE(wait && timeout == 0);
            *answer = IDYES;
            return TRUE;
        });
    EXPECT_EQ(VorlaUtilities::NoHangDebugMessageBox(nullptr, L"Text", L"Title", MB_YESNO), IDYES);
}

} // namespace
