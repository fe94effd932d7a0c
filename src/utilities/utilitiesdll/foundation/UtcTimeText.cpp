#include "utilities/utilitiesdll/foundation/internal/Calendar.h"
#include "utilities/utilitiesdll/foundation/UtcTime.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>

using namespace calendar;

namespace
{

constexpr int knLastDay = 31;
constexpr int knLastHour = 23;
constexpr int knEndOfDayHour = 24;
constexpr int knLastMinute = 59;
constexpr int knLastSecond = 59;
constexpr size_t kuFormattedUnits = 260;

struct Iso8601Time
{
    tm fields{};
    bool roundsUp = false;
    bool zoneKnown = false;
    int offsetMinutes = 0;
};

class Iso8601Parser
{
public:
    explicit Iso8601Parser(const CVString& text) : m_pCursor(text), m_nRemaining(text.GetLength()) {}

    bool Parse(Iso8601Time& time)
    {
        return ReadDate(time.fields) && (Skip(L'T') || Skip(L' ')) && ReadClock(time) &&
               WalkBufferToParseTimeZoneInformation(time) && m_nRemaining == 0;
    }

private:
    static bool IsDigit(wchar_t unit) { return unit >= L'0' && unit <= L'9'; }

    // At the end of the text the cursor is on its terminator, which matches nothing.
    bool Skip(wchar_t wanted) { return *m_pCursor == wanted && Advance(); }
    bool SkipDigit() { return IsDigit(*m_pCursor) && Advance(); }

    bool Advance()
    {
        wchar_t unit = 0;
        return VorlaUtilities::WalkBufferToGetNextCharacter(m_pCursor, m_nRemaining, unit);
    }

    bool ReadNumber(int lowest, int highest, int& out)
    {
        const auto sign =
            lowest < 0 ? VorlaUtilities::NNAE_NEGATIVE_ALLOWED : VorlaUtilities::NNAE_NEGATIVE_NOT_ALLOWED;
        const wchar_t* const start = m_pCursor;
        return VorlaUtilities::WalkBufferToParseWholeDecimalNumber(m_pCursor, m_nRemaining, sign, out) &&
               std::any_of(start, m_pCursor, IsDigit) && out >= lowest && out <= highest;
    }

    bool ReadDate(tm& fields)
    {
        int year = 0;
        int month = 0;
        if (!ReadNumber(knTmBaseYear, INT_MAX, year) || !Skip(L'-') || !ReadNumber(1, knMonthsPerYear, month))
            return false;
        fields.tm_year = year - knTmBaseYear;
        fields.tm_mon = month - 1;
        return Skip(L'-') && ReadNumber(1, knLastDay, fields.tm_mday);
    }

    bool ReadClock(Iso8601Time& time)
    {
        tm& fields = time.fields;
        if (!ReadNumber(0, knEndOfDayHour, fields.tm_hour) || !Skip(L':') ||
            !ReadNumber(0, knLastMinute, fields.tm_min))
            return false;
        fields.tm_hour %= knEndOfDayHour;
        return !Skip(L':') || (ReadNumber(0, knLastSecond, fields.tm_sec) && ReadFraction(time.roundsUp));
    }

    bool ReadFraction(bool& roundsUp)
    {
        if (!Skip(L'.'))
            return true;
        roundsUp = *m_pCursor >= L'5';
        bool hasDigits = false;
        while (SkipDigit())
            hasDigits = true;
        return hasDigits;
    }

    bool WalkBufferToParseTimeZoneInformation(Iso8601Time& time)
    {
        if (m_nRemaining == 0)
        {
            time.offsetMinutes = CurrentZone().offsetMinutes;
            return true;
        }
        if (Skip(L'Z'))
        {
            time.zoneKnown = true;
            return true;
        }

        // The sign comes from the text, because the hours of "-00:30" have none.
        const wchar_t* const start = m_pCursor;
        int hours = 0;
        int minutes = 0;
        if (!ReadNumber(-knLastHour, knLastHour, hours) || (Skip(L':') && !ReadNumber(0, knLastMinute, minutes)))
            return false;
        const int sign = std::find(start, m_pCursor, L'-') == m_pCursor ? 1 : -1;
        time.offsetMinutes = sign * (std::abs(hours) * knMinutesPerHour + minutes);
        time.zoneKnown = time.offsetMinutes != 0;
        return true;
    }

    const wchar_t* m_pCursor;
    int m_nRemaining;
};

CVString ZoneText(int offsetMinutes)
{
    if (offsetMinutes == 0)
        return L"Z";
    return CVString::FormatString(L"%s%02d:%02d", offsetMinutes < 0 ? L"-" : L"+",
                                  std::abs(offsetMinutes / knMinutesPerHour),
                                  std::abs(offsetMinutes % knMinutesPerHour));
}

} // namespace

bool UtcTime::ConvertIso8601StringToTmStructInUtc(const CVString& text, tm& out, bool& known, int& offsetMinutes,
                                                  bool convertToUtc) const
{
    Iso8601Time time;
    if (!Iso8601Parser(text).Parse(time))
        return false;

    out = convertToUtc ? ToFields(ToSeconds(time.fields) - time.offsetMinutes * kllSecondsPerMinute) : time.fields;
    if (time.roundsUp)
        ModifyTimeInSeconds(out, 0, 0, 1);
    known = time.zoneKnown;
    offsetMinutes = time.offsetMinutes;
    return true;
}

CVString UtcTime::BuildIso8601String(const tm& fields, int offsetMinutes)
{
    return CVString::FormatString(
        L"%4I64d-%02d-%02dT%02d:%02d:%02d%s", static_cast<long long>(fields.tm_year) + knTmBaseYear, fields.tm_mon + 1,
        fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, ZoneText(offsetMinutes).GetLpcwstr());
}

CVString UtcTime::GetAsIso8601String() const
{
    const auto [offsetMinutes, daylight] = CurrentZone();
    return BuildIso8601String(ConvertUtcTmStructToTmStructForSpecificTimeZone(m_oUtc, offsetMinutes, daylight),
                              offsetMinutes);
}

CVString UtcTime::GetAsIso8601StringInUTC() const
{
    return BuildIso8601String(m_oUtc, 0);
}

CVString UtcTime::GetAsIso8601StringInOriginalTimeZone(bool& known, int& offsetMinutes, bool& daylight) const
{
    return BuildIso8601String(GetTimeInOriginalTimeZone(known, offsetMinutes, daylight), m_nOriginalOffsetMinutes);
}

CVString UtcTime::FormatTmStruct(const tm& fields, const CVString& format)
{
    std::setlocale(LC_ALL, "");
    wchar_t text[kuFormattedUnits];
    const size_t length = std::wcsftime(text, kuFormattedUnits, format, &fields);
    return {text, length < kuFormattedUnits ? static_cast<int>(length) : 0};
}

CVString UtcTime::FormatTimeInCurrentTimeZone(const CVString& format) const
{
    return FormatTmStruct(GetTimeInCurrentTimeZone(), format);
}

CVString UtcTime::FormatTimeInUtc(const CVString& format) const
{
    return FormatTmStruct(m_oUtc, format);
}

CVString UtcTime::FormatTimeInOriginalTimeZone(const CVString& format) const
{
    return FormatTmStruct(OriginalFields(), format);
}

CVString UtcTime::GetDumpDisplayString(bool) const
{
    return CVString::FormatString(L"%s [time zone minutes: %ld (%s)]", GetAsIso8601String().GetLpcwstr(),
                                  m_nOriginalOffsetMinutes, m_bOriginalOffsetKnown ? L"known" : L"unknown");
}
