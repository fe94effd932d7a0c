#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "utilities/utilitiesdll/ui/CActivityIndicator.h"

#include <commctrl.h>
#include <thread>

namespace
{

constexpr int knBar = 1228;
constexpr int knMessageLine = 1229;
constexpr unsigned int kuTimerThatNeverFires = 3'600'000;

// Tells a test when the library's real dialog has come up.
class ActivityIndicator : public testing::Test
{
protected:
    void SetUp() override { s_poCurrent = this; }

    HWND NextDialog() const
    {
        EXPECT_TRUE(m_oUp.Wait());
        return m_hDialog;
    }

    HWND Start(CActivityIndicator& indicator, const wchar_t* message = L"", unsigned int interval = 0) const
    {
        indicator.StartActivity(L"Title", message, interval, 10);
        return NextDialog();
    }

    // Runs the dialog modally, while another thread ends it.
    INT_PTR RunModal(CActivityIndicator& indicator, const std::function<void(HWND)>& end) const
    {
        const std::jthread other([&] { end(NextDialog()); });
        return indicator.StartModalActivityWindow(L"Title", L"Message", 0, 10);
    }

    std::function<void()> m_oBeforeCreation = [] {};

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const INT_PTR result = CActivityIndicator::WndProc(dialog, message, wParam, lParam);
        if (message == WM_INITDIALOG)
        {
            s_poCurrent->m_hDialog = dialog;
            s_poCurrent->m_oUp.Set();
        }
        return result;
    }

    static inline ActivityIndicator* s_poCurrent = nullptr;
    const NamedEvent m_oUp{UniqueName(L"up")};
    std::atomic<HWND> m_hDialog = nullptr;
    const ImportSwap m_oWatch =
        SWAP_IMPORT(DialogBoxParamW, [this](HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC, LPARAM parameter) {
            m_oBeforeCreation();
            return ::DialogBoxParamW(module, name, parent, Procedure, parameter);
        });
};

CVString TextOf(HWND window)
{
    CVString text;
    text.GetWindowTextW(window);
    return text;
}

std::vector<LRESULT> PositionsAfterTicks(CActivityIndicator& indicator, HWND dialog, int ticks)
{
    std::vector<LRESULT> positions;
    while (ticks-- > 0)
    {
        indicator.NextActivity();
        positions.push_back(::SendDlgItemMessageW(dialog, knBar, PBM_GETPOS, 0, 0));
    }
    return positions;
}

bool HasStyle(HWND window, int kind, LONG style)
{
    return ::GetWindowLongW(window, kind) & style;
}

TEST_F(ActivityIndicator, ShowsItsTextsFromAThreadOfItsOwn)
{
    CActivityIndicator indicator(nullptr, L"Title", L"first", 0, 10, CActivityIndicator::OE_SYSTEM_MENU);
    const HWND dialog = NextDialog();
    EXPECT_NE(::GetWindowThreadProcessId(dialog, nullptr), ::GetCurrentThreadId());
    EXPECT_TRUE(HasStyle(dialog, GWL_STYLE, WS_SYSMENU));
    EXPECT_EQ(TextOf(dialog), L"Title");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, knMessageLine)), L"first");
    indicator.UpdateActivityMessage(L"second");
    indicator.UpdateActivityMessage(L"");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, knMessageLine)), L"second");

    const HWND plain = Start(indicator);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(::GetDlgItem(plain, knMessageLine), nullptr);
    indicator.StopActivity();
    EXPECT_FALSE(::IsWindow(plain));
}

TEST_F(ActivityIndicator, MovesByOneOrInGrowingStepsAndStartsEachRunAfresh)
{
    CActivityIndicator indicator(nullptr, 0);
    EXPECT_THAT(PositionsAfterTicks(indicator, Start(indicator), 3), testing::ElementsAre(1, 2, 3));
    for (int run = 0; run < 2; ++run)
    {
        const HWND dialog = Start(indicator, L"", kuTimerThatNeverFires);
        EXPECT_THAT(PositionsAfterTicks(indicator, dialog, 7), testing::ElementsAre(1, 3, 6, 10, 0, 1, 3));
    }
}

TEST_F(ActivityIndicator, ItsTimerMakesEveryDialogTopmost)
{
    const NamedEvent raised(UniqueName(L"raised"));
    const auto watch = SWAP_IMPORT(BringWindowToTop, [&](HWND) { return raised.Set(), TRUE; });
    CActivityIndicator indicator(nullptr, CActivityIndicator::OE_TOPMOST_AT_FIRST_TICK);
    for (int run = 0; run < 2; ++run)
    {
        const HWND dialog = Start(indicator, L"", USER_TIMER_MINIMUM);
        ASSERT_TRUE(raised.Wait());
        EXPECT_TRUE(HasStyle(dialog, GWL_EXSTYLE, WS_EX_TOPMOST));
        EXPECT_FALSE(HasStyle(dialog, GWL_STYLE, WS_SYSMENU));
    }
}

TEST_F(ActivityIndicator, EveryDialogIsCentredOnTheOwnerAndStaysThere)
{
    const TestDialog owner;
    ::MoveWindow(owner, 40, 50, 120, 400, FALSE);
    CActivityIndicator indicator(owner, 0);
    for (int run = 0; run < 2; ++run)
    {
        const HWND dialog = Start(indicator);
        ::SetWindowPos(dialog, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT place = WindowRect(dialog);
        EXPECT_EQ(place.left, 40) << "it is wider than its owner";
        EXPECT_EQ(place.top, 50 + (400 - (place.bottom - place.top)) / 2);
    }

    CActivityIndicator covering(nullptr, CActivityIndicator::OE_COVER_OWNER);
    EXPECT_EQ(WindowRect(Start(covering)), WindowRect(::GetDesktopWindow()));
}

TEST_F(ActivityIndicator, OnlyTheThreadedDialogIsMirroredForARightToLeftUser)
{
    CActivityIndicator indicator(nullptr, 0);
    EXPECT_FALSE(HasStyle(Start(indicator), GWL_EXSTYLE, WS_EX_LAYOUTRTL));
    for (const auto& [language, message] : {std::pair{0x040D, L""}, {0x0801, L"Message"}})
    {
        const auto user = SWAP_IMPORT(GetUserDefaultUILanguage, [id = language] { return id; });
        const HWND dialog = Start(indicator, message);
        EXPECT_TRUE(HasStyle(dialog, GWL_EXSTYLE, WS_EX_LAYOUTRTL));
        EXPECT_EQ(TextOf(::GetDlgItem(dialog, knMessageLine)), message);
        RunModal(indicator, [&](HWND modal) {
            EXPECT_FALSE(HasStyle(modal, GWL_EXSTYLE, WS_EX_LAYOUTRTL));
            indicator.StopActivity();
        });
    }
}

TEST_F(ActivityIndicator, AModalRunTellsHowItEnded)
{
    CActivityIndicator indicator(nullptr, 0);
    EXPECT_EQ(RunModal(indicator, [&](HWND) { indicator.StopActivity(); }), IDCLOSE);
    EXPECT_EQ(RunModal(indicator, [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }), IDCANCEL);

    m_oBeforeCreation = [&] { std::jthread([&] { indicator.StopActivity(); }); };
    EXPECT_EQ(indicator.StartModalActivityWindow(L"", L"", 0, 10), IDCLOSE) << "stopped before it existed";

    const auto noContext = SWAP_IMPORT(ActivateActCtx, [](auto...) { return FALSE; });
    EXPECT_EQ(indicator.StartModalActivityWindow(L"", L"", 0, 10), -1);
    indicator.StartActivity(L"", L"", 0, 10);
    indicator.StopActivity();
}

TEST_F(ActivityIndicator, StopsADialogThatComesUpOnlyAfterTheStopHasLookedForIt)
{
    const TestDialog owner;
    CActivityIndicator indicator(owner, 0);
    const NamedEvent looked(UniqueName(L"looked"));
    const auto impatient = SWAP_IMPORT(WaitForMultipleObjects, [](auto...) { return WAIT_FAILED; });
    const auto watch = SWAP_IMPORT(SetForegroundWindow, [&](HWND window) { return looked.Set(), window == owner; });
    m_oBeforeCreation = [&] { EXPECT_TRUE(looked.Wait()); };
    indicator.StartActivity(L"", L"", 0, 10);
    indicator.StopActivity();
    EXPECT_FALSE(::IsWindow(NextDialog()));
}

TEST_F(ActivityIndicator, ForgetsADialogThatEndedWithoutIt)
{
    CActivityIndicator indicator(nullptr, 0);
    RunModal(indicator, [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); });
    const auto watch = SWAP_IMPORT(SendMessageW, [](HWND, UINT message, auto...) {
        ADD_FAILURE() << "message " << message << " went to a stale window";
        return 0;
    });
    indicator.NextActivity();
    indicator.StopActivity();
}

TEST_F(ActivityIndicator, ACopyTakesTheSettingsButNotTheDialog)
{
    CActivityIndicator indicator(nullptr, CActivityIndicator::OE_SYSTEM_MENU);
    const HWND dialog = Start(indicator);
    {
        CActivityIndicator copy = indicator;
        const HWND second = Start(copy);
        EXPECT_TRUE(HasStyle(second, GWL_STYLE, WS_SYSMENU));
        copy = indicator;
        EXPECT_FALSE(::IsWindow(second));
    }
    EXPECT_THAT(PositionsAfterTicks(indicator, dialog, 1), testing::ElementsAre(1));
}

TEST_F(ActivityIndicator, SurvivesBeingStoppedAtOnceOverAndOver)
{
    const auto run = [&](int rounds) {
        CActivityIndicator indicator(nullptr, 0);
        for (int round = 0; round < rounds; ++round)
        {
            if (round % 10 == 0)
                RunModal(indicator, [&](HWND) { indicator.StopActivity(); });
            indicator.StartActivity(L"Title", L"Message", USER_TIMER_MINIMUM, 1000);
            indicator.UpdateActivityMessage(UniqueName(L"message"));
            indicator.StopActivity();
            EXPECT_FALSE(::IsWindow(NextDialog()));
        }
    };
    run(2);
    // The system makes an event the first time that threads contend for one of its locks.
    constexpr int knSlack = 4;
    const int handles = OpenHandleCount();
    run(200);
    EXPECT_LE(OpenHandleCount(), handles + knSlack);
}

} // namespace
