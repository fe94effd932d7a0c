// CVString: formatting, 8-bit text, string resources and window texts.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <cwchar>

namespace
{

// Callers catch these as char*, so they cannot be constant.
char s_szFormatMessageFailed[] = "CVString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n";
char s_szFormatResourceMessageFailed[] =
    "CVString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n";

CVString LoadedString(HINSTANCE module, UINT id)
{
    CVString text;
    text.LoadStringW(module, id);
    return text;
}

} // namespace

int CVString::GetAsMultiByte(char* out, size_t outBytes) const
{
    if (outBytes == 0)
        return 0;
    const int room = static_cast<int>(std::min<size_t>(outBytes, INT_MAX));
    const int written = ::WideCharToMultiByte(CP_ACP, 0, m_pchData, GetLength() + 1, out, room, nullptr, nullptr);
    out[std::max(written - 1, 0)] = 0;
    return written;
}

std::vector<char> CVString::GetAsMultiByte(unsigned int codePage) const
{
    const int size = ::WideCharToMultiByte(codePage, 0, m_pchData, GetLength() + 1, nullptr, 0, nullptr, nullptr);
    std::vector<char> text(std::max(size, 1));
    ::WideCharToMultiByte(codePage, 0, m_pchData, GetLength() + 1, text.data(), size, nullptr, nullptr);
    return text;
}

void CVString::FormatV(const wchar_t* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = format ? _vscwprintf(format, measured) : 0;
    va_end(measured);

    // A separate buffer, because the format and the arguments may point into this one.
    CVString result;
    if (length > 0 && _vsnwprintf(result.GetBufferSetLength(length), length, format, arguments) < 0)
        result.Empty();
    result.ReleaseBuffer();
    *this = result;
}

void CVString::Format(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void CVString::Format(HINSTANCE module, UINT formatId, ...)
{
    va_list arguments;
    va_start(arguments, formatId);
    FormatV(LoadedString(module, formatId), arguments);
    va_end(arguments);
}

CVString CVString::FormatString(const wchar_t* format, ...)
{
    CVString text;
    va_list arguments;
    va_start(arguments, format);
    text.FormatV(format, arguments);
    va_end(arguments);
    return text;
}

bool CVString::FormatMessageV(const wchar_t* format, va_list arguments)
{
    win32::UniqueLocal<wchar_t> text;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, format, 0, 0,
                                          reinterpret_cast<wchar_t*>(text.Put()), 0, &arguments);
    if (length == 0 || !text)
        return false;
    *this = text.Get();
    return true;
}

void CVString::FormatMessageW(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool formatted = FormatMessageV(format, arguments);
    va_end(arguments);
    if (!formatted)
        throw s_szFormatMessageFailed;
}

void CVString::FormatMessageW(HINSTANCE module, UINT formatId, ...)
{
    va_list arguments;
    va_start(arguments, formatId);
    const bool formatted = FormatMessageV(LoadedString(module, formatId), arguments);
    va_end(arguments);
    if (!formatted)
        throw s_szFormatResourceMessageFailed;
}

BOOL CVString::LoadStringW(HINSTANCE module, UINT id)
{
    constexpr int knStep = 256;
    // The system cuts a text silently; only spare room shows that it is whole.
    constexpr int knSpare = 2;

    wchar_t shortText[knStep];
    int length = ::LoadStringW(module, id, shortText, knStep);
    if (length <= knStep - knSpare)
    {
        AssignCopy(static_cast<int>(wcsnlen(shortText, length)), shortText);
        return length > 0;
    }
    for (int room = 2 * knStep;; room += knStep)
    {
        length = ::LoadStringW(module, id, GetBuffer(room - 1), room);
        if (length <= room - knSpare)
            break;
    }
    ReleaseBuffer(static_cast<int>(wcsnlen(m_pchData, length)));
    return length > 0;
}

int CVString::GetWindowTextW(HWND window)
{
    const int room = ::GetWindowTextLengthW(window) + 1;
    const int length = ::GetWindowTextW(window, GetBuffer(room), room);
    ReleaseBuffer(static_cast<int>(wcsnlen(m_pchData, length)));
    return length;
}

BOOL CVString::SetWindowTextW(HWND window) const
{
    return ::SetWindowTextW(window, m_pchData);
}
