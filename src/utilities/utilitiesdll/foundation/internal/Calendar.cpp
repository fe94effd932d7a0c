#include "utilities/utilitiesdll/foundation/internal/Calendar.h"

#include <chrono>
#include <windows.h>

namespace calendar
{
namespace
{

namespace chrono = std::chrono;

// Dates and weekdays repeat after an era. Counting whole eras apart keeps the rest within the range of chrono::year.
constexpr long long kllYearsPerEra = 400;
constexpr long long kllDaysPerEra = 146097;

struct Division
{
    long long quotient;
    int rest; // never negative
};

Division Divide(long long value, long long divisor)
{
    const long long quotient = value / divisor - (value % divisor < 0 ? 1 : 0);
    return {quotient, static_cast<int>(value - quotient * divisor)};
}

} // namespace

long long ToSeconds(const tm& fields)
{
    const auto [carriedYears, month] = Divide(fields.tm_mon, knMonthsPerYear);
    const auto [eras, year] = Divide(carriedYears + fields.tm_year + knTmBaseYear, kllYearsPerEra);
    const chrono::sys_days firstOfMonth = chrono::year(year) / (month + 1) / 1;
    const long long days = eras * kllDaysPerEra + firstOfMonth.time_since_epoch().count() + fields.tm_mday - 1;
    return days * kllSecondsPerDay + fields.tm_hour * kllSecondsPerHour + fields.tm_min * kllSecondsPerMinute +
           fields.tm_sec;
}

tm ToFields(long long seconds)
{
    const auto [days, secondOfDay] = Divide(seconds, kllSecondsPerDay);
    const auto [eras, dayOfEra] = Divide(days, kllDaysPerEra);
    const chrono::sys_days day{chrono::days(dayOfEra)};
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss clock{chrono::seconds(secondOfDay)};

    tm fields{};
    fields.tm_sec = static_cast<int>(clock.seconds().count());
    fields.tm_min = static_cast<int>(clock.minutes().count());
    fields.tm_hour = static_cast<int>(clock.hours().count());
    fields.tm_mday = static_cast<int>(unsigned{date.day()});
    fields.tm_mon = static_cast<int>(unsigned{date.month()}) - 1;
    fields.tm_year = static_cast<int>(eras * kllYearsPerEra + int{date.year()} - knTmBaseYear);
    fields.tm_wday = static_cast<int>(chrono::weekday(day).c_encoding());
    fields.tm_yday = static_cast<int>((day - chrono::sys_days(date.year() / 1 / 1)).count());
    return fields;
}

Zone CurrentZone()
{
    TIME_ZONE_INFORMATION zone{};
    switch (::GetTimeZoneInformation(&zone))
    {
    case TIME_ZONE_ID_STANDARD:
        return {-(zone.Bias + zone.StandardBias), false};
    case TIME_ZONE_ID_DAYLIGHT:
        return {-(zone.Bias + zone.DaylightBias), true};
    default:
        return {-zone.Bias, false};
    }
}

} // namespace calendar
