#include "environment/system/OperatingSystem.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/MessageBoxes.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "support/Texts.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"
#include "utilities/xmlparser/VpifParseException.h"

namespace
{

struct Report
{
    bool showAlways = false;
    bool quiet = false;
    HWND owner = nullptr;
    CVString title;
};

// "title|text" of the real box; empty when there is none.
CVString BoxFor(const std::exception* exception, const Report& report = {})
{
    const MessageBoxes boxes;
    VorlaException::DisplayExceptionMessage(report.showAlways, report.quiet, exception, L"file", 1, L"function",
                                            nullptr, report.owner, report.title, L"further");
    return boxes.Shown().empty() ? CVString() : boxes.Shown()[0].title + L'|' + boxes.Shown()[0].text;
}

CVString BoxFor(const std::exception& exception, const Report& report = {})
{
    return BoxFor(&exception, report);
}

template <class Exception, class... Extra>
Exception AtLine116(Extra... extra)
{
    return Exception(L"%s%n", L"", 116, L"", nullptr, extra...);
}

TEST(ExceptionDisplay, ExplainsEachKindOfException)
{
    BindTexts();
    EXPECT_EQ(BoxFor(std::bad_alloc()), L"962|775");
    EXPECT_EQ(BoxFor(nullptr), L"962|766\r\n\r\n2878");
    EXPECT_EQ(BoxFor(std::exception()), L"962|766\r\n\r\n3782\r\n\r\n000:000:000");
    EXPECT_EQ(BoxFor(AtLine116<VpifParseException>(short{2})), L"962|2200\r\n\r\n324\r\n\r\n001:002:0116");
    EXPECT_EQ(BoxFor(AtLine116<ExceptionCreateFileForReading>()), L"962|2951\r\n\r\n2172\r\n\r\n065:001:0116");
    EXPECT_EQ(BoxFor(AtLine116<ExceptionReadFile>()), L"962|2951\r\n\r\n2172\r\n\r\n065:003:0116");
    EXPECT_EQ(BoxFor(AtLine116<ExceptionWriteFile>()), L"962|766\r\n\r\n2878\r\n\r\n065:004:0116");
}

TEST(ExceptionDisplay, TakesTheCaptionOfTheOwnerOrItsParentBeforeTheGivenOne)
{
    BindTexts();
    const TestDialog sheet;
    const TestDialog page(WS_CHILD, sheet);
    const auto caption = [&] { return BoxFor(nullptr, {.owner = page, .title = L"given"}).SpanExcluding(L"|"); };
    EXPECT_EQ(caption(), L"given");
    ::SetWindowTextW(sheet, L"sheet");
    EXPECT_EQ(caption(), L"sheet");
    ::SetWindowTextW(page, CVString(L'p', 300));
    EXPECT_EQ(caption(), CVString(L'p', 254));
}

TEST(ExceptionDisplay, OnlyALackOfMemoryIsShownWhenQuietOrWithoutADesktop)
{
    BindTexts();
    EXPECT_EQ(BoxFor(nullptr, {.showAlways = true, .quiet = true}), L"");
    EXPECT_EQ(BoxFor(std::bad_alloc(), {.quiet = true}), L"962|775");
    const auto service = SWAP_IMPORT(GetProcessWindowStation, [] { return HWINSTA{}; });
    EXPECT_EQ(BoxFor(nullptr), L"");
}

CHILD_ROUTINE(ReportInAPrintService)
{
    BindTexts();
    EXPECT_EQ(BoxFor(AtLine116<ExceptionReadFile>()), L"");
    EXPECT_EQ(BoxFor(nullptr, {.showAlways = true}), L"962|766\r\n\r\n2878");
    EXPECT_EQ(BoxFor(std::bad_alloc()), L"962|775");
}

TEST(ExceptionDisplay, StaysSilentInThePrintServices)
{
    for (const wchar_t* program : {L"spoolsv.exe", L"printfilterpipelinesvc.exe"})
        RunInChild(ReportInAPrintService, {.programName = program});
}

TEST(ExceptionDisplay, BindsEnglishForABoxAndOnlyThen)
{
    if (RerunWithEnglishMainModule())
        return;
    BoxFor(nullptr, {.quiet = true});
    EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
    EXPECT_EQ(BoxFor(std::bad_alloc()), L"962|775");

    TextResourceLoader::Initialize(FixturePath(L"missing.dll"), true);
    const MessageBoxes boxes;
    VorlaException::DisplayExceptionMessage(false, false, nullptr, L"", 1, L"", nullptr, nullptr, 11u, L"");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, L"11");
}

TEST(ExceptionDisplay, AnOperationThatLetsNothingEscapeReportsWhatItCaught)
{
    BindTexts();
    const MessageBoxes boxes;
    bool thrown = false;
    const auto failingOnce = SWAP_IMPORT(GetSystemDirectoryW, [&](wchar_t* folder, UINT units) {
        if (!std::exchange(thrown, true))
            throw AtLine116<ExceptionReadFile>();
        return ::GetSystemDirectoryW(folder, units);
    });
    EXPECT_FALSE(OperatingSystem().IsUiThemeEnabled());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"2951\r\n\r\n2172\r\n\r\n065:003:0116");
}

TEST(ExceptionDisplay, SkipsTheBoxWhenAnAllocationFails)
{
    BindTexts();
    const auto exception = AtLine116<ExceptionReadFile>();
    const CVString none;
    int shown = 0;
    const auto box = SWAP_IMPORT(MessageBoxW, [&](auto...) { return ++shown; });
    for (size_t failing = 1;; ++failing)
    {
        shown = 0;
        const Allocations allocations(failing);
        VorlaException::DisplayExceptionMessage(false, false, &exception, none, 1, none, nullptr, nullptr, 11u, none);
        if (allocations.Count() < failing)
            break;
    }
    EXPECT_EQ(shown, 1);
}

} // namespace
