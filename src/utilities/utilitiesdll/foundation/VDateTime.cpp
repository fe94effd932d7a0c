#include "utilities/utilitiesdll/foundation/VDateTime.h"

#include "utilities/utilitiesdll/foundation/internal/Calendar.h"
#include "utilities/utilitiesdll/foundation/UtcTime.h"

using namespace calendar;

VDateTime::VDateTime()
{
    SetCurrentTime();
}

VDateTime::VDateTime(const long long& time)
{
    if (!SetTimeAsLocalTime(time))
        SetCurrentTime();
}

void VDateTime::SetCurrentTime()
{
    m_oFields = {};
    UtcTime::ThreadSafe_localtime(::_time64(nullptr), m_oFields);
}

bool VDateTime::SetTime(const long long& time)
{
    return time != 0 && UtcTime::ThreadSafe_gmtime(time, m_oFields);
}

bool VDateTime::SetTimeAsLocalTime(const long long& time)
{
    if (time == 0)
        return false;
    m_oFields = {};
    return UtcTime::ThreadSafe_localtime(time, m_oFields);
}

int VDateTime::AddOneDay()
{
    const int days = VDaysInMonth(m_oFields.tm_year + knTmBaseYear, static_cast<VRL_MONTH_ENUM>(m_oFields.tm_mon + 1));
    if (++m_oFields.tm_mday > days)
    {
        m_oFields.tm_mday -= days;
        ++m_oFields.tm_mon;
    }
    if (m_oFields.tm_mon >= knMonthsPerYear)
    {
        m_oFields.tm_mon -= knMonthsPerYear;
        ++m_oFields.tm_year;
    }
    return 1;
}

long long VDateTime::GetTimeInUTC() const
{
    constexpr int knDaylightByDate = -1;

    tm local = m_oFields;
    local.tm_isdst = knDaylightByDate;
    return UtcTime::ThreadSafe_mktime(local);
}

CVString VDateTime::FormatTime(const wchar_t* format) const
{
    return UtcTime::FormatTmStruct(m_oFields, format);
}

tm VDateTime::GetTickCount()
{
    return VDateTime().GetTimeStruct();
}

int VDateTime::VDaysInMonth(int year, VRL_MONTH_ENUM month)
{
    constexpr int kanDays[knMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    if (month < VRL_JANUARY || month > VRL_DECEMBER)
        return -1;
    return kanDays[month - VRL_JANUARY] + (month == VRL_FEBRUARY && VIsLeapYear(year) ? 1 : 0);
}

bool VDateTime::VIsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
