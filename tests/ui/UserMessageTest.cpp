#include "utilities/utilitiesdll/ui/UserMessage.h"

#include "support/ImportSwap.h"
#include "support/MessageBoxes.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "support/Texts.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/ui/JobTicketUserMessage.h"

namespace
{

using enum UserMessage::MessageSeverityEnum;

struct Call
{
    HWND owner;
    CVString title;
    CVString text;
    UINT flags;
};

// What the message hands to the system; a real box does not tell its flags.
Call CallOf(const UserMessage& message)
{
    Call call{};
    const auto box = SWAP_IMPORT(MessageBoxW, [&](HWND owner, const wchar_t* text, const wchar_t* title, UINT flags) {
        call = {owner, title, text, flags};
        return IDOK;
    });
    message.Display();
    return call;
}

TEST(UserMessage, ShowsARealBoxAndReturnsItsAnswer)
{
    BindTexts();
    const TestDialog owner;
    const MessageBoxes boxes(IDNO);
    UserMessage message;
    EXPECT_EQ(message.Display(L"title", L"100%s", MB_YESNO, MSE_QUESTION), IDNO);
    EXPECT_EQ(message.Display(owner, 11, 12, MB_YESNO, MSE_WARNING), IDNO);

    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_THAT(boxes.Shown()[0], testing::FieldsAre(CVString(L"title"), CVString(L"100%s"), nullptr));
    EXPECT_THAT(boxes.Shown()[1], testing::FieldsAre(CVString(L"11"), CVString(L"12"), HWND{owner}));
    EXPECT_EQ(CallOf(message).flags, UINT{MB_YESNO | MB_ICONWARNING});
}

TEST(UserMessage, TheSeverityDecidesTheIcon)
{
    const UINT icons[] = {MB_ICONERROR, MB_ICONINFORMATION, MB_ICONWARNING,
                          MB_ICONERROR, MB_ICONQUESTION,    MB_ICONERROR};
    UserMessage changed;
    for (int number = 0; const UINT icon : icons)
    {
        const auto severity = static_cast<UserMessage::MessageSeverityEnum>(number++);
        EXPECT_EQ(CallOf(UserMessage(L"", L"", 0x70 | MB_YESNO, severity)).flags, icon | MB_YESNO | MB_TASKMODAL);
        changed.SetMessageSeverity(severity);
        EXPECT_EQ(CallOf(changed).flags & MB_ICONMASK, icon);
        changed.SetMessageBoxFlags(MB_ICONWARNING | MB_OKCANCEL);
        EXPECT_EQ(CallOf(changed).flags, icon | MB_OKCANCEL | MB_TASKMODAL);
    }
}

TEST(UserMessage, GoesToTheInteractiveUserFromAService)
{
    const TestDialog owner;
    const auto service = SWAP_IMPORT(GetProcessWindowStation, [] { return HWINSTA{}; });
    UserMessage message(owner);
    EXPECT_EQ(CallOf(message).owner, nullptr);
    message.SetMessageBoxFlags(MB_OK);
    message.SetOwningWindow(owner);
    EXPECT_EQ(CallOf(message).owner, nullptr);
    EXPECT_EQ(CallOf(message).flags, UINT{MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONERROR});
}

TEST(UserMessage, OnlyTheFormWithoutAnOwnerBindsEnglish)
{
    if (RerunWithEnglishMainModule())
        return;
    EXPECT_EQ(CallOf(UserMessage(nullptr, 11, 12, MB_OK, MSE_ERROR)).text, L"");
    const Call call = CallOf(UserMessage(11, 12, MB_OK, MSE_ERROR));
    EXPECT_EQ(call.title, L"11");
    EXPECT_EQ(call.text, L"12");
}

TEST(UserMessage, EndsEveryMessageWithTheAssociatedException)
{
    const std::exception plain;
    UserMessage message(L"", L"first", MB_OK, MSE_ERROR);
    message.SetAssociatedException(plain);
    EXPECT_EQ(CallOf(message).text, L"first\r\n\r\n000:000:000");
    message.SetMessage(L"second");
    message.SetAssociatedException(plain);
    EXPECT_EQ(CallOf(message).text, L"second\r\n\r\n000:000:000\r\n\r\n000:000:000");
}

int TextIdFor(const std::exception& exception)
{
    return _wtoi(CallOf(JobTicketUserMessage(nullptr, 1, L"", exception)).text);
}

TEST(JobTicketUserMessage, ChoosesItsTextByTheException)
{
    BindTexts();
    EXPECT_EQ(TextIdFor(ExceptionCreateFileForWriting(L"", L"", 1, L"", nullptr)), 2499);
    EXPECT_EQ(TextIdFor(ExceptionWriteFile(L"", L"", 1, L"", nullptr)), 1873);
    EXPECT_EQ(TextIdFor(ExceptionCreateFileForReading(L"", L"", 1, L"", nullptr)), 751);
    EXPECT_EQ(TextIdFor(ExceptionReadFile(L"", L"", 1, L"", nullptr)), 1385);
    EXPECT_EQ(TextIdFor(std::bad_alloc()), 2472);

    const std::pair<int, std::vector<short>> codesByText[] = {
        {2431, {1, 2}},
        {1873, {3, 4, 6, 7, 19}},
        {1385, {5, 12, 13, 14}},
        {751, {15, 25}},
        {2499, {17}},
        {2472, {-1, 0, 8, 11, 16, 18, 20, 24, 26, 27}},
    };
    for (const auto& [id, codes] : codesByText)
    {
        for (const short code : codes)
            EXPECT_EQ(TextIdFor(VpifParseException(L"", L"", 1, L"", nullptr, code)), id) << code;
    }
}

TEST(JobTicketUserMessage, ACloneKeepsOwnerTitleTextAndException)
{
    BindTexts();
    const TestDialog owner;
    const VpifParseException failure(L"", L"", 42, L"", nullptr, 17);
    const auto clone = JobTicketUserMessage(owner, 11, L" - ticket.xml", failure).Clone();
    EXPECT_THAT(CallOf(*clone), testing::FieldsAre(HWND{owner}, CVString(L"11 - ticket.xml"),
                                                   CVString(L"2499\r\n\r\n001:017:0042"), UINT{MB_ICONERROR}));
    clone->SetMessage(12);
    EXPECT_EQ(CallOf(*clone).text, L"12\r\n\r\n001:017:0042");
}

} // namespace
