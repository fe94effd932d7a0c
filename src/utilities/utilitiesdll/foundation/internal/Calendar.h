#pragma once

#include <ctime>

// Gregorian arithmetic that knows no time zone, and so no gap or repeated hour, and has no first or last year.
namespace calendar
{

constexpr int knTmBaseYear = 1900;
constexpr int knMonthsPerYear = 12;
constexpr int knMinutesPerHour = 60;
constexpr long long kllSecondsPerMinute = 60;
constexpr long long kllSecondsPerHour = knMinutesPerHour * kllSecondsPerMinute;
constexpr long long kllSecondsPerDay = 24 * kllSecondsPerHour;

// Seconds since the start of 1970. Fields outside their ranges carry over; the daylight field is ignored.
long long ToSeconds(const tm& fields);
// The daylight field is 0.
tm ToFields(long long seconds);

struct Zone
{
    int offsetMinutes; // east of UTC
    bool daylight;
};

// This machine's zone as it is today.
Zone CurrentZone();

} // namespace calendar
