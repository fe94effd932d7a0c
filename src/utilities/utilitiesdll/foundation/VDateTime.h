#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <ctime>

// A calendar date and time without a zone; as a rule, local time.
class Q4UTIL_API VDateTime
{
public:
    enum VRL_MONTH_ENUM : int
    {
        VRL_JANUARY = 1,
        VRL_FEBRUARY,
        VRL_MARCH,
        VRL_APRIL,
        VRL_MAY,
        VRL_JUNE,
        VRL_JULY,
        VRL_AUGUST,
        VRL_SEPTEMBER,
        VRL_OCTOBER,
        VRL_NOVEMBER,
        VRL_DECEMBER,
    };

    // Now, in local time.
    VDateTime();
    explicit VDateTime(const tm& fields) : m_oFields(fields) {}
    // That instant in local time; now, when SetTimeAsLocalTime refuses it.
    explicit VDateTime(const long long& time);

    void SetCurrentTime();
    // Take the instant's UTC fields, or its local ones. False for 0, which changes nothing, and for an instant outside
    // the C runtime's range, for which the second leaves all fields 0.
    bool SetTime(const long long& time);
    bool SetTimeAsLocalTime(const long long& time);
    // Does not update the day of the week or of the year. Returns 1.
    int AddOneDay();

    // The instant of the fields read as local time, or -1.
    long long GetTimeInUTC() const;
    tm GetTimeStruct() const { return m_oFields; }
    // See UtcTime::FormatTmStruct.
    CVString FormatTime(const wchar_t* format) const;

    // Now, in local time.
    static tm GetTickCount();
    // -1 for what is no month.
    static int VDaysInMonth(int year, VRL_MONTH_ENUM month);
    static bool VIsLeapYear(int year);

private:
    tm m_oFields{};
};
