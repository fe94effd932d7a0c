#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/TestDialog.h"
#include "utilities/utilitiesdll/ui/DialogConversion.h"
#include "utilities/utilitiesdll/ui/HotKeyHandler.h"
#include "utilities/utilitiesdll/ui/MessageOnlyWindow.h"
#include "utilities/utilitiesdll/ui/MouseCursor.h"
#include "utilities/utilitiesdll/ui/VWindow.h"

namespace
{

constexpr wchar_t kszClass[] = L"Listener";
constexpr DWORD kdwVisible = WS_POPUP | WS_VISIBLE;

class Listener : public MessageOnlyWindow
{
public:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        heard.push_back(message);
        if (message == WM_APP + 1)
            throw std::bad_alloc();
        return message == WM_APP ? wParam + lParam : ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND Window() const { return m_hWindow; }

    std::vector<UINT> heard;
};

HMODULE Library()
{
    return ::GetModuleHandleW(L"q4utilQN.dll");
}

bool ClassExists()
{
    WNDCLASSW found{};
    return ::GetClassInfoW(Library(), kszClass, &found);
}

TEST(MessageOnlyWindow, HandsEveryMessageToItsObject)
{
    Listener listener;
    listener.CreateMessageWindow(kszClass);
    const HWND window = listener.Window();
    listener.CreateMessageWindow(L"Another");
    EXPECT_EQ(listener.Window(), window);
    EXPECT_NE(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
    EXPECT_EQ(::SendMessageW(window, WM_APP, 40, 2), 42);
    EXPECT_EQ(::SendMessageW(window, WM_APP + 1, 40, 2), 0);

    listener.DestroyMessageWindow();
    EXPECT_FALSE(listener.IsMessageWindowActive() || ClassExists());
    EXPECT_EQ(listener.heard.front(), UINT{WM_NCCREATE});
    EXPECT_EQ(listener.heard.back(), UINT{WM_NCDESTROY});
}

TEST(MessageOnlyWindow, LeavesNothingBehindWhenDeletedAliveOrAfterItsWindowWasDestroyed)
{
    for (const bool destroyedFromOutside : {false, true})
    {
        auto listener = std::make_unique<Listener>();
        listener->CreateMessageWindow(kszClass);
        const HWND window = listener->Window();
        if (destroyedFromOutside)
            ::DestroyWindow(window);
        EXPECT_EQ(listener->IsMessageWindowActive(), !destroyedFromOutside);
        listener.reset();
        EXPECT_FALSE(::IsWindow(window) || ClassExists());
    }
}

TEST(MessageOnlyWindow, SharesItsOwnClassButNotAForeignOne)
{
    {
        Listener first;
        Listener second;
        first.CreateMessageWindow(kszClass);
        second.CreateMessageWindow(kszClass);
        first.DestroyMessageWindow();
        EXPECT_EQ(::SendMessageW(second.Window(), WM_APP, 1, 2), 3);
    }
    const WNDCLASSW foreign{.lpfnWndProc = ::DefWindowProcW, .hInstance = Library(), .lpszClassName = kszClass};
    ASSERT_TRUE(::RegisterClassW(&foreign));
    Listener refused;
    refused.CreateMessageWindow(kszClass);
    EXPECT_FALSE(refused.IsMessageWindowActive());
    refused.DestroyMessageWindow();
    EXPECT_TRUE(ClassExists());
}

TEST(VWindow, FindsTheFrontmostVisibleWindowOrItsLastVisibleOwner)
{
    // The search needs a process that has a parent, which the first program under Wine has not.
    if (RerunInChild())
        return;
    VWindow search;
    const TestDialog hiddenRoot;
    EXPECT_EQ(search.GetAppVisibleTopmostHWND(nullptr), nullptr);

    const TestDialog frame(kdwVisible, hiddenRoot);
    const TestDialog hidden(WS_POPUP, frame);
    const TestDialog front(kdwVisible, hidden);
    const TestDialog given(kdwVisible, front);
    EXPECT_EQ(search.GetAppVisibleParentHWND(given), frame);
    EXPECT_EQ(search.GetAppVisibleTopmostHWND(given), front);
    EXPECT_EQ(search.GetAppVisibleTopmostHWND(nullptr), given);
}

HWND WindowArgument(const CVString& argument)
{
    return reinterpret_cast<HWND>(_wtoi64(argument));
}

CHILD_ROUTINE(SearchFromThePrintHost)
{
    const TestDialog other(kdwVisible);
    const TestDialog dialog(kdwVisible);
    EXPECT_EQ(VWindow().GetAppVisibleTopmostHWND(dialog), WindowArgument(arguments[0]));
    EXPECT_EQ(VWindow().GetAppVisibleTopmostHWND(nullptr), WindowArgument(arguments[0]));
}

CHILD_ROUTINE(AskFromTheShell)
{
    EXPECT_TRUE(VWindow().IsCurrentAppisExplorer(TestDialog()));
    EXPECT_FALSE(VWindow().IsCurrentAppisExplorer(WindowArgument(arguments[0])));
    EXPECT_FALSE(VWindow().IsCurrentAppisExplorer(nullptr));
}

TEST(VWindow, SeesThroughThePrintHostAndKnowsTheShell)
{
    const TestDialog application(kdwVisible);
    const CVString window = CVString::FormatString(L"%lld", reinterpret_cast<long long>(HWND{application}));
    RunInChild(SearchFromThePrintHost, {.programName = L"SplWow64.exe", .arguments = {window}});
    RunInChild(AskFromTheShell, {.programName = L"Explorer.exe", .arguments = {window}});
}

TEST(MouseCursor, ChangesTheCursorForAScopeOnlyWhenThereIsOne)
{
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    {
        const MouseCursor wait(IDC_WAIT, nullptr);
        const MouseCursor missing(L"missing", Library());
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(::SetCursor(nullptr), arrow);
    {
        const MouseCursor wait(IDC_WAIT, nullptr);
        EXPECT_EQ(::SetCursor(arrow), nullptr);
    }
    EXPECT_EQ(::GetCursor(), arrow);
}

int ReferencesToTheAtom()
{
    constexpr wchar_t kszName[] = L"VRL SET FOREGROUND HOTKEY ATOM";
    int references = 0;
    for (; ::GlobalFindAtomW(kszName); ++references)
        ::GlobalDeleteAtom(::GlobalFindAtomW(kszName));
    for (int count = 0; count < references; ++count)
        ::GlobalAddAtomW(kszName);
    return references;
}

CHILD_ROUTINE(AnswerTheHotKeyTwice)
{
    const int references = ReferencesToTheAtom();
    EXPECT_EQ(references, _wtoi(arguments[0]) + 1);
    for (int round = 0; round < 2; ++round)
    {
        const TestDialog window(kdwVisible);
        const ATOM id = HotKeyHandler::RegisterSetForegroundWindowHotKey(window);
        MSG message{};
        ::GetMessageW(&message, window, WM_HOTKEY, WM_HOTKEY);
        EXPECT_EQ(message.wParam, HotKeyHandler::GetForegroundWindowHotKey());
        HotKeyHandler::HandleSetForegroundHotKey(window, id);
        EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_FALSE(::UnregisterHotKey(window, id));
        EXPECT_GE(::GetAsyncKeyState(VK_LWIN), 0) << "the keys are up again";
    }
    EXPECT_EQ(ReferencesToTheAtom(), references);
}

TEST(HotKeyAlone, HoldsItsAtomFromLoadToUnload)
{
    const int references = ReferencesToTheAtom();
    RunInChild(AnswerTheHotKeyTwice, {.arguments = {CVString::FormatString(L"%d", references)}});
    EXPECT_EQ(ReferencesToTheAtom(), references);
}

TEST(HotKeyAlone, PressesTheKeysOnlyForTheWindowThatHoldsThem)
{
    UINT strokes = 0;
    const auto keyboard = SWAP_IMPORT(SendInput, [&](UINT count, auto...) { return strokes += count; });
    const TestDialog holder;
    HotKeyHandler::RegisterSetForegroundWindowHotKey(holder);
    HotKeyHandler::RegisterSetForegroundWindowHotKey(holder);
    EXPECT_EQ(strokes, 20u);
    HotKeyHandler::RegisterSetForegroundWindowHotKey(TestDialog());
    EXPECT_EQ(strokes, 20u);
}

TEST(DialogConversion, ConvertsLikeTheFirstDialogForAsLongAsItExists)
{
    DialogConversion conversion;
    EXPECT_EQ(conversion.pixelsToDialogUnits(RECT{0, 1, -2, 3}), RECT{});

    constexpr RECT koUnits{-4, 8, 400, 800};
    const TestDialog second;
    auto first = std::make_unique<TestDialog>();
    {
        const auto largeFont = SWAP_IMPORT(MapDialogRect, [](HWND, RECT* rect) {
            return ::SetRect(rect, 0, 0, rect->right * 7 / 4, rect->bottom * 5);
        });
        conversion.initDialogConversions(*first);
    }
    conversion.initDialogConversions(second);
    EXPECT_EQ(DialogConversion(conversion).pixelsToDialogUnits(RECT{-6, -9, 7, 10}), (RECT{-3, -1, 4, 2}));

    first.reset();
    conversion.initDialogConversions(second);
    const RECT pixels = second.ToPixels(koUnits);
    EXPECT_EQ(conversion.dialogUnitsToPixels(koUnits), pixels);
    EXPECT_THAT(conversion.dialogUnitsToPixels(SIZE{400, 800}), testing::FieldsAre(pixels.right, pixels.bottom));
    EXPECT_EQ(conversion.pixelsToDialogUnits(pixels), koUnits);
}

} // namespace
