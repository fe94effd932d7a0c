#include "utilities/debuggingandexceptions/internal/DiagnosticTimer.h"
#include "utilities/debuggingandexceptions/ProcmonDiagnostics.h"

#include <cstring>

namespace
{

unsigned long long ReadPerformanceCounterTicks()
{
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart);
}

unsigned long long ReadTickCountTicks()
{
    return ::GetTickCount();
}

using TickReader = unsigned long long (*)();

TickReader s_pfnTickReader = nullptr;

} // namespace

unsigned long long ReadDiagnosticTimerTicks()
{
    TickReader reader = __atomic_load_n(&s_pfnTickReader, __ATOMIC_ACQUIRE);
    if (!reader)
    {
        const OwnedStaticLibCriticalResource lock(DiagnosticTimer::s_oResource);
        reader = s_pfnTickReader;
        if (!reader)
        {
            LARGE_INTEGER frequency{};
            reader = ::QueryPerformanceFrequency(&frequency) ? ReadPerformanceCounterTicks : ReadTickCountTicks;
            __atomic_store_n(&s_pfnTickReader, reader, __ATOMIC_RELEASE);
        }
    }
    return reader();
}

DiagnosticTimer::DiagnosticTimer()
{
    ReadDiagnosticTimerTicks();
}

unsigned long long SystemTimeTo64BitFileTime(const SYSTEMTIME& time)
{
    constexpr SYSTEMTIME kNone{};
    if (std::memcmp(&time, &kNone, sizeof(time)) == 0)
        return 0;
    FILETIME converted{};
    if (!::SystemTimeToFileTime(&time, &converted))
        return 0;
    return (static_cast<unsigned long long>(converted.dwHighDateTime) << 32) | converted.dwLowDateTime;
}
