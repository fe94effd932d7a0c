// MiscRoutines: the restart prompt, and texts that fit their controls.

#include "environment/system/MiscRoutines.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <vector>

namespace
{

constexpr unsigned int kuRestartQuestionText = 2767;
constexpr unsigned int kuRestartTitleText = 163;
constexpr DWORD kdwNoReason = 0;
// DrawTextExW may make the text longer by up to this many units when it shortens it.
constexpr int knEllipsisRoom = 4;

// "&&" becomes "&"; any other "&", which marks a mnemonic, goes.
CVString WithoutMnemonics(const CVString& text)
{
    CVString plain;
    for (int index = 0; index < text.GetLength(); ++index)
    {
        if (text[index] != L'&')
            plain += text[index];
        else if (index + 1 < text.GetLength() && text[index + 1] == L'&')
            plain += text[index++];
    }
    return plain;
}

} // namespace

void MiscRoutines::VrlRebootDlg(CVString message, CVString title)
{
    SetTokenPrivs(SE_SHUTDOWN_NAME);
    if (message.IsEmpty())
        message = TextResourceLoader::LoadStringW(kuRestartQuestionText);
    if (title.IsEmpty())
        title = TextResourceLoader::LoadStringW(kuRestartTitleText);
    const UINT style = MB_YESNO | (TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING : 0);
    if (::MessageBoxW(nullptr, message, title, style) == IDYES)
        ::ExitWindowsEx(EWX_REBOOT, kdwNoReason);
}

bool MiscRoutines::FormatStringToFitControlSize(HWND parent, HWND control, CVString& text, CVString& tooltipText,
                                                bool setControlText, bool fillToolInfo, TOOLINFOW* toolInfo,
                                                bool stripAmpersands)
{
    const HDC context = ::GetDC(control);
    RECT window{};
    ::GetWindowRect(control, &window);
    RECT available{.left = 0, .top = 0, .right = window.right - window.left, .bottom = window.bottom - window.top};

    std::vector<wchar_t> buffer(text.GetLpcwstr(), text.GetLpcwstr() + text.GetLength() + 1);
    buffer.resize(buffer.size() + knEllipsisRoom, L'\0');
    ::DrawTextExW(context, buffer.data(), -1, &available, DT_MODIFYSTRING | DT_END_ELLIPSIS, nullptr);
    if (context)
        ::ReleaseDC(control, context);
    buffer.back() = L'\0';
    const CVString shortened = buffer.data();

    if (shortened == text)
    {
        if (setControlText)
            ::SetWindowTextW(control, text);
        return false;
    }
    if (setControlText)
        ::SetWindowTextW(control, shortened);
    if (fillToolInfo)
    {
        tooltipText = stripAmpersands ? WithoutMnemonics(text) : text;
        if (toolInfo)
        {
            toolInfo->cbSize = TTTOOLINFOW_V2_SIZE;
            toolInfo->uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
            toolInfo->hwnd = parent;
            toolInfo->uId = reinterpret_cast<UINT_PTR>(control);
            toolInfo->lpszText = tooltipText.GetLpwstrForReadingOnly();
        }
    }
    text = shortened;
    return true;
}
