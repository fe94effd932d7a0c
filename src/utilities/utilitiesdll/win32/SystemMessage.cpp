/*
 * Turns system error codes and HRESULTs into text for people: ComErrorMessage asks SystemMessage
 * first and words its own message only when that comes back empty.
 */
#include "utilities/utilitiesdll/win32/SystemMessage.h"

#include "utilities/utilitiesdll/win32/Unique.h"

namespace win32
{

CVString SystemMessage(DWORD code)
{
    // FormatMessageW allocates the buffer itself with LocalAlloc, so UniqueLocal frees it once the
    // return value has been built.
    UniqueLocal<wchar_t> text;
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(text.Put()), 0, nullptr);
    return text.Get();
}

CVString ComErrorMessage(HRESULT result)
{
    // COM keeps the interface-defined codes up to here for itself; automation servers count theirs from it.
    constexpr int knLastReservedCode = 0x0200;

    const CVString text = SystemMessage(result);
    if (text.GetLength() > 1 && text.Right(1) == L"\n")
        return text.Left(text.GetLength() - (text.Right(2) == L"\r\n" ? 2 : 1));
    if (!text.IsEmpty())
        return text;

    const int code = HRESULT_CODE(result);
    // When the system has no text, 0x80040201 has code 513 and becomes error #1, while 0x80040200
    // has code 512 and falls through to the unknown error.
    if (result == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, code) && code > knLastReservedCode)
        return CVString::FormatString(L"IDispatch error #%d", code - knLastReservedCode);
    return CVString::FormatString(L"Unknown error 0x%0lX", result);
}

} // namespace win32
