#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "utilities/utilitiesdll/ui/CActivityIndicator.h"

#include <array>
#include <commctrl.h>
#include <cstring>
#include <cwctype>
#include <stdexcept>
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

// One control of a dialog template, as the system reads it.
struct TemplateControl
{
    std::wstring className;
    DWORD id;
    std::array<short, 4> place; // left, top, width and height in dialog units
    DWORD style;
    std::wstring text;

    bool operator==(const TemplateControl&) const = default;
};

void PrintTo(const TemplateControl& control, std::ostream* out)
{
    *out << testing::PrintToString(control.className) << " " << control.id << " at "
         << testing::PrintToString(control.place) << " style 0x" << std::hex << control.style << std::dec << " "
         << testing::PrintToString(control.text);
}

// The fields of an extended dialog template that the library relies on.
struct DialogTemplate
{
    DWORD style;
    DWORD extendedStyle;
    SIZE size;
    std::wstring caption;
    WORD points;
    std::wstring typeface;
    std::vector<TemplateControl> controls;
};

// Reads an extended dialog template field by field, with the alignment of its records.
class TemplateReader
{
public:
    explicit TemplateReader(const BYTE* bytes, DWORD size) : m_pbyAt(bytes), m_pbyEnd(bytes + size) {}

    template <class Field>
    Field Take()
    {
        if (m_pbyAt + sizeof(Field) > m_pbyEnd)
            throw std::out_of_range("past the end of the template");
        Field field;
        std::memcpy(&field, m_pbyAt, sizeof(Field));
        m_pbyAt += sizeof(Field);
        return field;
    }

    // A text, or an ordinal after 0xFFFF; a class name is lower-cased, since the system finds classes regardless of
    // case and the resource compiler writes names in upper case.
    std::wstring TakeTextOrOrdinal(bool isClass = false)
    {
        std::wstring text;
        for (wchar_t unit = Take<wchar_t>(); unit; unit = Take<wchar_t>())
        {
            if (unit == 0xFFFF && text.empty())
                return L"#" + std::to_wstring(Take<WORD>());
            text += isClass ? static_cast<wchar_t>(std::towlower(unit)) : unit;
        }
        return text;
    }

    void AlignTo(size_t boundary)
    {
        while (reinterpret_cast<uintptr_t>(m_pbyAt) % boundary)
            ++m_pbyAt;
    }

private:
    const BYTE* m_pbyAt;
    const BYTE* m_pbyEnd;
};

DialogTemplate ReadTemplate(WORD id)
{
    const HMODULE library = ::GetModuleHandleW(L"q4utilQN.dll");
    const HRSRC found =
        ::FindResourceExW(library, RT_DIALOG, MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!found)
        throw std::runtime_error("no template " + std::to_string(id));
    TemplateReader reader(static_cast<const BYTE*>(::LockResource(::LoadResource(library, found))),
                          ::SizeofResource(library, found));
    if (reader.Take<WORD>() != 1 || reader.Take<WORD>() != 0xFFFF)
        throw std::runtime_error("not an extended template");
    DialogTemplate dialog{};
    reader.Take<DWORD>(); // help id
    dialog.extendedStyle = reader.Take<DWORD>();
    dialog.style = reader.Take<DWORD>();
    const WORD controls = reader.Take<WORD>();
    reader.Take<std::array<short, 2>>(); // position
    dialog.size.cx = reader.Take<short>();
    dialog.size.cy = reader.Take<short>();
    EXPECT_EQ(reader.TakeTextOrOrdinal(), L"") << "menu";
    EXPECT_EQ(reader.TakeTextOrOrdinal(), L"") << "window class";
    dialog.caption = reader.TakeTextOrOrdinal();
    if (dialog.style & DS_SETFONT)
    {
        dialog.points = reader.Take<WORD>();
        reader.Take<std::array<BYTE, 4>>(); // weight, italic, character set
        dialog.typeface = reader.TakeTextOrOrdinal();
    }
    for (WORD index = 0; index < controls; ++index)
    {
        reader.AlignTo(sizeof(DWORD));
        TemplateControl control{};
        reader.Take<DWORD>(); // help id
        EXPECT_EQ(reader.Take<DWORD>(), 0u) << "extended style of control " << index;
        control.style = reader.Take<DWORD>();
        for (short& field : control.place)
            field = reader.Take<short>();
        control.id = reader.Take<DWORD>();
        control.className = reader.TakeTextOrOrdinal(true);
        control.text = reader.TakeTextOrOrdinal();
        EXPECT_EQ(reader.Take<WORD>(), 0u) << "creation data of control " << index;
        dialog.controls.push_back(control);
    }
    return dialog;
}

TEST(ActivityIndicatorTemplates, AreTheFourDialogsTheIndicatorShows)
{
    constexpr DWORD kdwDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    const std::wstring staticClass = L"#" + std::to_wstring(0x0082); // the system's ordinal of its static class
    const TemplateControl message{
        staticClass, knMessageLine, {10, 8, 182, 17}, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, L"_Activity Message"};
    const auto bar = [](short top) {
        return TemplateControl{L"msctls_progress32", knBar, {10, top, 182, 14}, WS_CHILD | WS_VISIBLE | WS_BORDER, L""};
    };
    const struct
    {
        WORD id;
        DWORD extendedStyle;
        LONG height;
        std::vector<TemplateControl> controls;
    } cases[] = {{173, 0, 52, {message, bar(31)}},
                 {174, 0, 31, {bar(9)}},
                 {175, WS_EX_LAYOUTRTL, 52, {message, bar(31)}},
                 {176, WS_EX_LAYOUTRTL, 31, {bar(9)}}};
    for (const auto& [id, extendedStyle, height, controls] : cases)
    {
        SCOPED_TRACE(id);
        const DialogTemplate dialog = ReadTemplate(id);
        EXPECT_EQ(dialog.style, kdwDialogStyle);
        EXPECT_EQ(dialog.extendedStyle, extendedStyle);
        EXPECT_THAT(dialog.size, testing::FieldsAre(202, height));
        EXPECT_EQ(dialog.caption, L"_Activity Title");
        EXPECT_EQ(dialog.points, 8);
        EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");
        EXPECT_EQ(dialog.controls, controls);
    }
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
