#include "utilities/utilitiesdll/foundation/UtcTime.h"

namespace
{

bool CopyResult(const tm* result, tm& out)
{
    if (result)
        out = *result;
    return result != nullptr;
}

} // namespace

StaticLibCriticalResource UtcTime::m_StaticLibCriticalResource;

bool UtcTime::ThreadSafe_gmtime64(const long long& time, tm& out)
{
    const OwnedStaticLibCriticalResource lock(m_StaticLibCriticalResource);
    return CopyResult(::_gmtime64(&time), out);
}

bool UtcTime::ThreadSafe_localtime64(const long long& time, tm& out)
{
    const OwnedStaticLibCriticalResource lock(m_StaticLibCriticalResource);
    return CopyResult(::_localtime64(&time), out);
}

long long UtcTime::ThreadSafe_mktime64(tm& local)
{
    const OwnedStaticLibCriticalResource lock(m_StaticLibCriticalResource);
    return ::_mktime64(&local);
}

static_assert(sizeof(time_t) == sizeof(long long), "the plain conversions are the 64-bit ones");

bool UtcTime::ThreadSafe_gmtime(const long long& time, tm& out)
{
    return ThreadSafe_gmtime64(time, out);
}

bool UtcTime::ThreadSafe_localtime(const long long& time, tm& out)
{
    return ThreadSafe_localtime64(time, out);
}

long long UtcTime::ThreadSafe_mktime(tm& local)
{
    return ThreadSafe_mktime64(local);
}

int C_ThreadSafe_gmtime(const long long* time, tm* out)
{
    return C_ThreadSafe_gmtime64(time, out);
}

int C_ThreadSafe_gmtime64(const long long* time, tm* out)
{
    return time && out && UtcTime::ThreadSafe_gmtime64(*time, *out);
}

int C_ThreadSafe_localtime(const long long* time, tm* out)
{
    return C_ThreadSafe_localtime64(time, out);
}

int C_ThreadSafe_localtime64(const long long* time, tm* out)
{
    return time && out && UtcTime::ThreadSafe_localtime64(*time, *out);
}

long long C_ThreadSafe_mktime(tm* local)
{
    return C_ThreadSafe_mktime64(local);
}

long long C_ThreadSafe_mktime64(tm* local)
{
    return local ? UtcTime::ThreadSafe_mktime64(*local) : 0;
}
