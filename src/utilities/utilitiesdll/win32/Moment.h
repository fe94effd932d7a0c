#pragma once

// Another thread or process may hold an entry for a moment only, as a writer does while it puts a new version of a
// file in place. That moment lasts as long as its thread waits for a processor, so what such a hold refuses is asked
// again, every millisecond for up to a second.

#include <windows.h>

namespace win32
{

inline constexpr ULONGLONG kullMomentMilliseconds = 1000;
inline constexpr DWORD kdwMomentRetryMilliseconds = 1;

// Whether a failure says only that someone holds the entry, or a lock on it, for now: a sharing or lock violation,
// a bounded wait that ran out, or a moment's asking again that gave up. Such a failure tells nothing lasting of the
// entry, nor of the disk it lies on.
inline bool IsPassingHold(DWORD error)
{
    switch (error)
    {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case WAIT_TIMEOUT:
    case ERROR_TIMEOUT:
        return true;
    default:
        return false;
    }
}

// What attempt gives, asked again while it fails with a last error that held says is another's passing hold.
template <class Attempt, class Held>
auto AskAgainForAMoment(Attempt&& attempt, Held&& held)
{
    const ULONGLONG deadline = ::GetTickCount64() + kullMomentMilliseconds;
    for (;;)
    {
        auto result = attempt();
        if (result || !held(::GetLastError()) || ::GetTickCount64() > deadline)
            return result;
        ::Sleep(kdwMomentRetryMilliseconds);
    }
}

} // namespace win32
