#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <ctime>

// An instant, kept as UTC calendar fields, and the offset of the time zone in which it was given.
//
// Offsets are minutes east of UTC. The "current time zone" is the offset that this machine has today, whatever the
// date at hand. A 64-bit time counts seconds from the start of 1970.
class Q4UTIL_API UtcTime
{
public:
    // Now.
    UtcTime();
    // From ISO 8601 text; now, when the text does not parse.
    explicit UtcTime(const CVString& text);

    // ---- Setting. What fails changes nothing.

    void SetToCurrentTime();
    // The offset becomes 0 and not known. Fails outside the C runtime's range, 1970 to 3000.
    void SetWithTime64(const long long& time);
    bool SetWithIso8601String(const CVString& text, bool convertToUtc = true);
    // Has the same range as SetWithTime64.
    void SetWithTmStructInCurrentTimeZone(const tm& local);
    // Keeps the wall-clock time of the original zone, and so moves the instant. Returns whether anything changed.
    bool SetOriginalTimeZoneOffset(int minutes);

    void ModifyTimeInSeconds(int seconds);
    void ModifyTimeInMinutes(int minutes);
    void ModifyTimeInHours(int hours);
    void ModifyTimeInDays(int days);
    // Moves a time outside the coming 24 hours to the next occurrence of its local hour and minute, and returns true.
    bool EnsureTimeIsWithinOneDayAfterCurrentTime();

    // ---- Reading

    long long GetAsTime64() const;
    tm GetTimeInUtc() const { return m_oUtc; }
    tm GetTimeInCurrentTimeZone() const;
    tm GetTimeInOriginalTimeZone(bool& known, int& offsetMinutes, bool& daylight) const;

    // Such as "2017-02-22T10:30:05+01:00"; an offset of 0 is written "Z". The first is in the current time zone.
    CVString GetAsIso8601String() const;
    CVString GetAsIso8601StringInUTC() const;
    CVString GetAsIso8601StringInOriginalTimeZone(bool& known, int& offsetMinutes, bool& daylight) const;

    // See FormatTmStruct.
    CVString FormatTimeInCurrentTimeZone(const CVString& format) const;
    CVString FormatTimeInUtc(const CVString& format) const;
    CVString FormatTimeInOriginalTimeZone(const CVString& format) const;

    // How far the other instant lies ahead of this one.
    int GetDeltaInSecondsBetweenTwoClocksUsingUTC(const UtcTime& other) const;
    // The same for the two wall clocks; the current time zone stands in for an offset that is not known.
    int GetDeltaInSecondsBetweenTwoClocks(const UtcTime& other) const;

    CVString GetDumpDisplayString(bool unused = false) const;

    // The original zones play no part.
    bool operator==(const UtcTime& other) const;
    bool operator<(const UtcTime& other) const;

    // ---- Helpers

    // The hours carry the sign; the minutes are 0 to 59.
    static void GetCurrentTimeZoneInformation(long& hours, long& minutes, bool& daylight);
    // The zone arguments of these two do not affect the result. Fields outside their ranges carry over.
    static long long GetTime64FromUtcTmStruct(const tm& utc, long hours, long minutes, bool daylight);
    static void ModifyTimeInSeconds(tm& utc, long hours, long minutes, int seconds);

    // As wcsftime, after setting the process's C locale to the user's. Empty on failure and from 260 units on.
    static CVString FormatTmStruct(const tm& fields, const CVString& format);

    // Reads "YYYY-MM-DDThh:mm[:ss[.fraction]][zone]", to the nearest second; a space may stand for the "T", and hour 24
    // is hour 0 of the same day. Without a zone the current one applies. That and "+00:00", unlike "Z", count as not
    // known. Without convertToUtc the fields are given as written. On failure the outputs stay as they are.
    bool ConvertIso8601StringToTmStructInUtc(const CVString& text, tm& out, bool& known, int& offsetMinutes,
                                             bool convertToUtc) const;

    // ---- The C runtime's conversions, one thread at a time. A failure gives false, with out unchanged, or -1.

    static bool ThreadSafe_gmtime(const long long& time, tm& out);
    static bool ThreadSafe_gmtime64(const long long& time, tm& out);
    static bool ThreadSafe_localtime(const long long& time, tm& out);
    static bool ThreadSafe_localtime64(const long long& time, tm& out);
    static long long ThreadSafe_mktime(tm& local);
    static long long ThreadSafe_mktime64(tm& local);

private:
    static tm ConvertUtcTmStructToTmStructForSpecificTimeZone(const tm& utc, int offsetMinutes, bool daylight);
    static CVString BuildIso8601String(const tm& fields, int offsetMinutes);
    void MoveBy(long long seconds);
    tm OriginalFields() const;
    long long WallClockSeconds() const;

    static StaticLibCriticalResource m_StaticLibCriticalResource;

    tm m_oUtc{};
    int m_nOriginalOffsetMinutes = 0;
    bool m_bOriginalOffsetKnown = false;
    bool m_bOriginalZoneInDaylightTime = false;
};

// The same conversions for C callers. A null pointer gives 0.
extern "C"
{
    Q4UTIL_API int C_ThreadSafe_gmtime(const long long* time, tm* out);
    Q4UTIL_API int C_ThreadSafe_gmtime64(const long long* time, tm* out);
    Q4UTIL_API int C_ThreadSafe_localtime(const long long* time, tm* out);
    Q4UTIL_API int C_ThreadSafe_localtime64(const long long* time, tm* out);
    Q4UTIL_API long long C_ThreadSafe_mktime(tm* local);
    Q4UTIL_API long long C_ThreadSafe_mktime64(tm* local);
}
