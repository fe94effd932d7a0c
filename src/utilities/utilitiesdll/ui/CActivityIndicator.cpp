#include "utilities/utilitiesdll/ui/CActivityIndicator.h"

#include "utilities/utilitiesdll/ui/internal/ActivityIndicatorIds.h"
#include "utilities/utilitiesdll/ui/internal/Foreground.h"
#include "utilities/utilitiesdll/win32/ActivationScope.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <algorithm>
#include <commctrl.h>
#include <process.h>

namespace
{

constexpr UINT_PTR kuTimerId = 7;
constexpr UINT kuBecomeTopmostMessage = WM_APP + 0x314;
constexpr DWORD kdwNearlyFullMilliseconds = 100;
constexpr INT_PTR knNotShown = -1;

bool IsUserLanguageRightToLeft()
{
    const BYTE language = LOBYTE(::GetUserDefaultUILanguage());
    return language == LANG_ARABIC || language == LANG_HEBREW;
}

WORD TemplateFor(bool withMessage, bool mirrored)
{
    if (mirrored)
        return withMessage ? IDD_ACTIVITY_WITH_MESSAGE_RTL : IDD_ACTIVITY_RTL;
    return withMessage ? IDD_ACTIVITY_WITH_MESSAGE : IDD_ACTIVITY;
}

RECT RectOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// Where a length starts when it is centred between two edges; at the first edge when it does not fit.
LONG Centred(LONG length, LONG from, LONG to)
{
    return from + std::max(0L, (to - from - length) / 2);
}

LRESULT SendToBar(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return ::SendDlgItemMessageW(dialog, IDC_ACTIVITY_PROGRESS, message, wParam, lParam);
}

void ShowMessage(HWND dialog, const CVString& message)
{
    if (dialog && !message.IsEmpty())
        ::SetDlgItemTextW(dialog, IDC_ACTIVITY_MESSAGE, message);
}

void ShowSystemMenu(HWND dialog, bool shown)
{
    const LONG_PTR style = ::GetWindowLongPtrW(dialog, GWL_STYLE);
    ::SetWindowLongPtrW(dialog, GWL_STYLE, shown ? style | WS_SYSMENU : style & ~WS_SYSMENU);
}

} // namespace

CActivityIndicator::CActivityIndicator(HWND owner, unsigned int options)
    : m_hWaitCursor(
          static_cast<HCURSOR>(::LoadImageW(nullptr, IDC_WAIT, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE))),
      m_hReadyEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_hOwner(owner), m_uOptions(options)
{
}

CActivityIndicator::CActivityIndicator(HWND owner, const CVString& title, const CVString& message,
                                       unsigned int intervalMilliseconds, unsigned int range, unsigned int options)
    : CActivityIndicator(owner, options)
{
    StartActivity(title, message, intervalMilliseconds, range);
}

CActivityIndicator::CActivityIndicator(const CActivityIndicator& other) : CActivityIndicator(nullptr, 0)
{
    *this = other;
}

CActivityIndicator& CActivityIndicator::operator=(const CActivityIndicator& other)
{
    if (this != &other)
    {
        Configure(other.GetTexts(), other.m_uInterval, other.m_uRange);
        m_hOwner = other.m_hOwner;
        m_uOptions = other.m_uOptions;
    }
    return *this;
}

CActivityIndicator::~CActivityIndicator()
{
    StopActivity();
    if (m_hReadyEvent)
        ::CloseHandle(m_hReadyEvent);
}

void CActivityIndicator::StartActivity(const CVString& title, const CVString& message,
                                       unsigned int intervalMilliseconds, unsigned int range)
{
    Configure({title, message}, intervalMilliseconds, range);
    PrepareRun(IsUserLanguageRightToLeft());
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DialogThread, this, 0, nullptr));
}

INT_PTR CActivityIndicator::StartModalActivityWindow(const CVString& title, const CVString& message,
                                                     unsigned int intervalMilliseconds, unsigned int range)
{
    Configure({title, message}, intervalMilliseconds, range);
    PrepareRun(false);
    return RunDialog(m_hOwner);
}

void CActivityIndicator::StopActivity()
{
    // The dialog publishes its window before it looks at this request, so one side always sees the other.
    m_bStopRequested = true;
    const win32::UniqueHandle thread(std::exchange(m_hThread, nullptr));
    if (thread)
    {
        const HANDLE readyOrEnded[] = {m_hReadyEvent, thread.Get()};
        ::WaitForMultipleObjects(std::size(readyOrEnded), readyOrEnded, FALSE, INFINITE);
    }

    // Closing a modal run lets its thread go on, and perhaps destroy this object.
    const HWND owner = m_hOwner;
    const HWND dialog = m_hDialog.exchange(nullptr);
    if (dialog)
        ::SendMessageW(dialog, WM_CLOSE, IDCLOSE, 0);
    if (owner && (dialog || thread))
        ::SetForegroundWindow(owner);
    if (thread)
        ::WaitForSingleObject(thread.Get(), INFINITE);
}

void CActivityIndicator::NextActivity()
{
    if (const HWND dialog = m_hDialog)
        ::SendMessageW(dialog, WM_TIMER, kuTimerId, 0);
}

void CActivityIndicator::UpdateActivityMessage(const CVString& message)
{
    {
        const OwnedCriticalResource lock(m_oTextsResource);
        m_oTexts.message = message;
    }
    ShowMessage(m_hDialog, message);
}

CActivityIndicator::Texts CActivityIndicator::GetTexts() const
{
    const OwnedCriticalResource lock(m_oTextsResource);
    return m_oTexts;
}

void CActivityIndicator::Configure(const Texts& texts, unsigned int intervalMilliseconds, unsigned int range)
{
    StopActivity();
    const OwnedCriticalResource lock(m_oTextsResource);
    m_oTexts = texts;
    m_uInterval = intervalMilliseconds;
    m_uRange = range;
}

void CActivityIndicator::PrepareRun(bool mirrored)
{
    m_wTemplate = TemplateFor(!GetTexts().message.IsEmpty(), mirrored);
    m_uTicks = 0;
    m_bPositioned = false;
    m_bFirstTickDone = false;
    ::ResetEvent(m_hReadyEvent);
    m_bStopRequested = false;
}

INT_PTR CActivityIndicator::RunDialog(HWND parent)
{
    const win32::ActivationScope scope;
    if (!scope)
        return knNotShown;
    return ::DialogBoxParamW(win32::ThisModule(), MAKEINTRESOURCEW(m_wTemplate), parent, WndProc,
                             reinterpret_cast<LPARAM>(this));
}

unsigned int __stdcall CActivityIndicator::DialogThread(void* indicator)
{
    // No parent: that would tie the dialog's input to the busy thread.
    static_cast<CActivityIndicator*>(indicator)->RunDialog(nullptr);
    return 0;
}

INT_PTR CALLBACK CActivityIndicator::WndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
try
{
    if (message == WM_INITDIALOG)
        ::SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    auto* indicator = reinterpret_cast<CActivityIndicator*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
    return indicator ? indicator->WndProcHandler(dialog, message, wParam, lParam) : FALSE;
}
catch (...)
{
    return FALSE;
}

int CActivityIndicator::WndProcHandler(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return FALSE;
    case WM_TIMER:
        OnTick(dialog);
        return FALSE;
    case kuBecomeTopmostMessage:
        MakeForegroundAndTopmost(dialog);
        return FALSE;
    case WM_MOUSEMOVE:
        ::SetCursor(m_hWaitCursor);
        return TRUE;
    case WM_WINDOWPOSCHANGING:
        if (m_bPositioned)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOMOVE;
        return FALSE;
    case WM_CLOSE:
        Close(dialog, wParam == IDCLOSE ? IDCLOSE : IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        Forget(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void CActivityIndicator::OnInitDialog(HWND dialog)
{
    m_hDialog = dialog;
    Place(dialog);
    m_bPositioned = true;
    SendToBar(dialog, PBM_SETRANGE32, 0, m_uRange);
    SendToBar(dialog, PBM_SETPOS, 0);
    ShowSystemMenu(dialog, m_uOptions & OE_SYSTEM_MENU);
    if (m_uInterval != 0)
        ::SetTimer(dialog, kuTimerId, m_uInterval, nullptr);

    const Texts texts = GetTexts();
    texts.title.SetWindowTextW(dialog);
    ShowMessage(dialog, texts.message);

    ::SetEvent(m_hReadyEvent);
    if (m_bStopRequested)
        Close(dialog, IDCLOSE);
}

void CActivityIndicator::Place(HWND dialog) const
{
    const RECT owner = RectOf(m_hOwner ? m_hOwner : ::GetDesktopWindow());
    const RECT model = m_uOptions & OE_COVER_OWNER ? owner : RectOf(dialog);
    const LONG width = model.right - model.left;
    const LONG height = model.bottom - model.top;
    ::MoveWindow(dialog, Centred(width, owner.left, owner.right), Centred(height, owner.top, owner.bottom), width,
                 height, TRUE);
}

void CActivityIndicator::OnTick(HWND dialog)
{
    if (!std::exchange(m_bFirstTickDone, true) && (m_uOptions & OE_TOPMOST_AT_FIRST_TICK))
        ::PostMessageW(dialog, kuBecomeTopmostMessage, 0, 0);

    const unsigned int step = m_uInterval == 0 ? 1 : ++m_uTicks;
    const auto previous = static_cast<unsigned int>(SendToBar(dialog, PBM_DELTAPOS, step));
    if (previous < m_uRange)
        return;

    // A themed bar lags behind a rising position but follows a falling one at once, so this lets it be seen full.
    SendToBar(dialog, PBM_SETPOS, m_uRange - 1);
    ::Sleep(kdwNearlyFullMilliseconds);
    SendToBar(dialog, PBM_SETPOS, 0);
    m_uTicks = 0;
}

void CActivityIndicator::Close(HWND dialog, INT_PTR result)
{
    if (m_uInterval != 0)
        ::KillTimer(dialog, kuTimerId);
    Forget(dialog);
    ::EndDialog(dialog, result);
}

// Parts the window from the object, which may be serving its next dialog before this one is gone.
void CActivityIndicator::Forget(HWND dialog)
{
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
    m_hDialog.compare_exchange_strong(dialog, nullptr);
}
