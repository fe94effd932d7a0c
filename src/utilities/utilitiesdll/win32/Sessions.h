#pragma once

#include "utilities/utilitiesdll/win32/Unique.h"

#include <cstring>
#include <optional>
#include <vector>
#include <windows.h>
#include <wtsapi32.h>

namespace win32
{

// The owner of a block that a terminal-services call allocated.
template <class T>
using UniqueWts = Unique<T*, ::WTSFreeMemory>;

// The ids of this machine's active sessions, in the system's order; none when they cannot be listed.
std::vector<DWORD> ActiveSessions();
// The same, for a caller that must tell that failure from there being none.
std::optional<std::vector<DWORD>> TryListActiveSessions();

// A number that describes the current session; empty when the call fails or its answer has another size.
template <class Number>
std::optional<Number> QuerySessionNumber(WTS_INFO_CLASS what)
{
    UniqueWts<wchar_t> answer;
    DWORD size = 0;
    if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, answer.Put(), &size) ||
        !answer || size != sizeof(Number))
        return std::nullopt;
    Number number{};
    std::memcpy(&number, answer.Get(), sizeof(number));
    return number;
}

} // namespace win32
