#include "utilities/utilitiesdll/foundation/UtcTime.h"

#include "utilities/utilitiesdll/foundation/internal/Calendar.h"

#include <cstdlib>
#include <tuple>

using namespace calendar;

UtcTime::UtcTime()
{
    SetToCurrentTime();
}

UtcTime::UtcTime(const CVString& text)
{
    if (!SetWithIso8601String(text, true))
        SetToCurrentTime();
}

void UtcTime::SetToCurrentTime()
{
    SetWithTime64(::_time64(nullptr));
    const Zone zone = CurrentZone();
    m_nOriginalOffsetMinutes = zone.offsetMinutes;
    m_bOriginalOffsetKnown = true;
    m_bOriginalZoneInDaylightTime = zone.daylight;
}

void UtcTime::SetWithTime64(const long long& time)
{
    if (!ThreadSafe_gmtime64(time, m_oUtc))
        return;
    m_nOriginalOffsetMinutes = 0;
    m_bOriginalOffsetKnown = false;
    m_bOriginalZoneInDaylightTime = false;
}

bool UtcTime::SetWithIso8601String(const CVString& text, bool convertToUtc)
{
    return ConvertIso8601StringToTmStructInUtc(text, m_oUtc, m_bOriginalOffsetKnown, m_nOriginalOffsetMinutes,
                                               convertToUtc);
}

void UtcTime::SetWithTmStructInCurrentTimeZone(const tm& local)
{
    const Zone zone = CurrentZone();
    if (!ThreadSafe_gmtime64(ToSeconds(local) - zone.offsetMinutes * kllSecondsPerMinute, m_oUtc))
        return;
    m_nOriginalOffsetMinutes = zone.offsetMinutes;
    m_bOriginalOffsetKnown = true;
    m_bOriginalZoneInDaylightTime = zone.daylight;
}

bool UtcTime::SetOriginalTimeZoneOffset(int minutes)
{
    const bool changes = minutes != m_nOriginalOffsetMinutes || !m_bOriginalOffsetKnown;
    MoveBy(m_nOriginalOffsetMinutes * kllSecondsPerMinute - minutes * kllSecondsPerMinute);
    m_nOriginalOffsetMinutes = minutes;
    m_bOriginalOffsetKnown = true;
    return changes;
}

void UtcTime::MoveBy(long long seconds)
{
    if (seconds != 0)
        m_oUtc = ToFields(GetAsTime64() + seconds);
}

void UtcTime::ModifyTimeInSeconds(int seconds)
{
    MoveBy(seconds);
}

void UtcTime::ModifyTimeInMinutes(int minutes)
{
    MoveBy(minutes * kllSecondsPerMinute);
}

void UtcTime::ModifyTimeInHours(int hours)
{
    MoveBy(hours * kllSecondsPerHour);
}

void UtcTime::ModifyTimeInDays(int days)
{
    MoveBy(days * kllSecondsPerDay);
}

bool UtcTime::EnsureTimeIsWithinOneDayAfterCurrentTime()
{
    const UtcTime now;
    const long long ahead = GetAsTime64() - now.GetAsTime64();
    if (ahead >= 0 && ahead <= kllSecondsPerDay)
        return false;

    const tm own = GetTimeInCurrentTimeZone();
    tm today = now.GetTimeInCurrentTimeZone();
    today.tm_hour = own.tm_hour;
    today.tm_min = own.tm_min;
    today.tm_sec = 0;
    SetWithTmStructInCurrentTimeZone(today);
    if (*this < now)
        ModifyTimeInDays(1);
    return true;
}

long long UtcTime::GetAsTime64() const
{
    return ToSeconds(m_oUtc);
}

tm UtcTime::GetTimeInCurrentTimeZone() const
{
    const Zone zone = CurrentZone();
    return ConvertUtcTmStructToTmStructForSpecificTimeZone(m_oUtc, zone.offsetMinutes, zone.daylight);
}

tm UtcTime::GetTimeInOriginalTimeZone(bool& known, int& offsetMinutes, bool& daylight) const
{
    known = m_bOriginalOffsetKnown;
    offsetMinutes = m_nOriginalOffsetMinutes;
    daylight = m_bOriginalZoneInDaylightTime;
    return OriginalFields();
}

tm UtcTime::OriginalFields() const
{
    return ConvertUtcTmStructToTmStructForSpecificTimeZone(m_oUtc, m_nOriginalOffsetMinutes,
                                                           m_bOriginalZoneInDaylightTime);
}

int UtcTime::GetDeltaInSecondsBetweenTwoClocksUsingUTC(const UtcTime& other) const
{
    return static_cast<int>(other.GetAsTime64() - GetAsTime64());
}

int UtcTime::GetDeltaInSecondsBetweenTwoClocks(const UtcTime& other) const
{
    return static_cast<int>(other.WallClockSeconds() - WallClockSeconds());
}

long long UtcTime::WallClockSeconds() const
{
    const int offsetMinutes = m_bOriginalOffsetKnown ? m_nOriginalOffsetMinutes : CurrentZone().offsetMinutes;
    return GetAsTime64() + offsetMinutes * kllSecondsPerMinute;
}

bool UtcTime::operator==(const UtcTime& other) const
{
    const auto compared = [](const tm& utc) {
        return std::tie(utc.tm_sec, utc.tm_min, utc.tm_hour, utc.tm_mday, utc.tm_mon, utc.tm_year, utc.tm_isdst);
    };
    return compared(m_oUtc) == compared(other.m_oUtc);
}

bool UtcTime::operator<(const UtcTime& other) const
{
    return GetAsTime64() < other.GetAsTime64();
}

void UtcTime::GetCurrentTimeZoneInformation(long& hours, long& minutes, bool& daylight)
{
    const Zone zone = CurrentZone();
    hours = zone.offsetMinutes / knMinutesPerHour;
    minutes = std::abs(zone.offsetMinutes % knMinutesPerHour);
    daylight = zone.daylight;
}

long long UtcTime::GetTime64FromUtcTmStruct(const tm& utc, long, long, bool)
{
    return ToSeconds(utc);
}

void UtcTime::ModifyTimeInSeconds(tm& utc, long, long, int seconds)
{
    if (seconds != 0)
        utc = ToFields(ToSeconds(utc) + seconds);
}

tm UtcTime::ConvertUtcTmStructToTmStructForSpecificTimeZone(const tm& utc, int offsetMinutes, bool daylight)
{
    tm fields = ToFields(ToSeconds(utc) + offsetMinutes * kllSecondsPerMinute);
    fields.tm_isdst = daylight ? 1 : 0;
    return fields;
}
