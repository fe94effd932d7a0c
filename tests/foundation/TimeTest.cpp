#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/UtcTime.h"
#include "utilities/utilitiesdll/foundation/VDateTime.h"

#include <algorithm>

namespace
{

constexpr long long kllDay = 86400;
constexpr long long kllJanuary = 1484481600; // 2017-01-15T12:00Z
constexpr long long kllJuly = 1500120000;    // 2017-07-15T12:00Z

ImportSwap InZone(long bias, DWORD state = TIME_ZONE_ID_STANDARD, long daylightBias = -60)
{
    return SWAP_IMPORT(GetTimeZoneInformation, [=](TIME_ZONE_INFORMATION* zone) {
        *zone = {};
        zone->Bias = bias;
        zone->DaylightBias = daylightBias;
        return state;
    });
}

CVString InOriginalZone(const UtcTime& time)
{
    bool known = false;
    int offset = 0;
    bool daylight = false;
    const CVString text = time.GetAsIso8601StringInOriginalTimeZone(known, offset, daylight);
    return text + (known ? L"" : L" assumed") + (daylight ? L" daylight" : L"");
}

tm Noon(int year, int month, int day)
{
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = 12;
    return fields;
}

class TimeInZone : public testing::TestWithParam<const char*>
{
};

} // namespace

TEST(UtcTime, ReadsAndWritesIso8601)
{
    const auto zone = InZone(-330);
    const struct
    {
        const wchar_t* text;
        const wchar_t* utc;
        const wchar_t* inItsZone;
    } cases[] = {
        {L"2017-02-22T10:30Z", L"2017-02-22T10:30:00Z", L"2017-02-22T10:30:00Z"},
        {L"2017-2-22T10:30+1", L"2017-02-22T09:30:00Z", L"2017-02-22T10:30:00+01:00"},
        {L"2017-02-22T22:30:05-03:30", L"2017-02-23T02:00:05Z", L"2017-02-22T22:30:05-03:30"},
        {L"2017-02-22T10:30:00-00:30", L"2017-02-22T11:00:00Z", L"2017-02-22T10:30:00-00:30"},
        {L"2017-02-22T10:30:00+00:00", L"2017-02-22T10:30:00Z", L"2017-02-22T10:30:00Z assumed"},
        {L"2017-02-22T10:30", L"2017-02-22T05:00:00Z", L"2017-02-22T10:30:00+05:30 assumed"},
        {L"2016-12-31 23:59:59.5Z", L"2017-01-01T00:00:00Z", L"2017-01-01T00:00:00Z"},
        {L"2017-02-22T10:30:15.099999999999Z", L"2017-02-22T10:30:15Z", L"2017-02-22T10:30:15Z"},
        {L"2017-02-22T24:00:00Z", L"2017-02-22T00:00:00Z", L"2017-02-22T00:00:00Z"},
        {L"2017-02-31T00:00Z", L"2017-03-03T00:00:00Z", L"2017-03-03T00:00:00Z"},
        {L"1900-03-01T00:00+02:00", L"1900-02-28T22:00:00Z", L"1900-03-01T00:00:00+02:00"},
        {L"2147483647-12-31T23:00-02", L"2147483648-01-01T01:00:00Z", L"2147483647-12-31T23:00:00-02:00"},
    };
    for (const auto& [text, utc, inItsZone] : cases)
    {
        EXPECT_EQ(UtcTime(text).GetAsIso8601StringInUTC(), utc);
        EXPECT_EQ(InOriginalZone(UtcTime(text)), inItsZone);
    }

    UtcTime unconverted;
    EXPECT_TRUE(unconverted.SetWithIso8601String(L"2017-02-22T10:30+01:00", false));
    EXPECT_EQ(unconverted.GetDumpDisplayString(), L"2017-02-22T16:00:00+05:30 [time zone minutes: 60 (known)]");
}

TEST(UtcTime, BadTextChangesNothingOrGivesNow)
{
    UtcTime time(L"2000-01-01T00:00+01:00");
    for (const wchar_t* text :
         {L"", L"1899-01-01T00:00Z", L"2017-13-01T00:00Z", L"2017-00-01T00:00Z", L"2017-01-32T00:00Z",
          L"2017-01-00T00:00Z", L"201701-01T00:00Z", L"2017-01-01", L"2017-01-01T25:00Z", L"2017-01-01T00:60Z",
          L"2017-01-01T+:00Z", L"2017-01-01T00:00:60Z", L"2017-01-01T00:00:", L"2017-01-01T00:00:00.Z",
          L"2017-01-01T00:00+24:00", L"2017-01-01T00:00+01:", L"2017-01-01T00:00-", L"2017-01-01T00:00Z ",
          L"4294969313-01-01T00:00Z"})
    {
        EXPECT_FALSE(time.SetWithIso8601String(text, true)) << CVString(text);
    }
    time.SetWithTime64(-kllDay);
    time.SetWithTmStructInCurrentTimeZone(Noon(1950, 1, 1));
    EXPECT_EQ(InOriginalZone(time), L"2000-01-01T00:00:00+01:00");

    const UtcTime before;
    const UtcTime fallback(L"soon");
    EXPECT_FALSE(fallback < before || UtcTime() < fallback);
}

TEST_P(TimeInZone, InstantsDoNotDependOnTheMachine)
{
    if (RerunInChild({.timeZone = GetParam()}))
        return;

    const std::pair<const wchar_t*, long long> cases[] = {
        {L"1970-01-01T00:00:00Z", 0},          {L"2017-01-15T12:00:00Z", kllJanuary},
        {L"2017-07-15T12:00:00Z", kllJuly},    {L"2017-03-26T02:30:00Z", 1490495400}, // skipped in Berlin
        {L"2017-03-12T02:30:00Z", 1489285800},                                        // in St John's
        {L"2017-10-01T02:30:00Z", 1506825000},                                        // in Sydney
    };
    for (const auto& [text, seconds] : cases)
    {
        const UtcTime parsed(text);
        EXPECT_EQ(parsed.GetAsTime64(), seconds);
        EXPECT_EQ(UtcTime::GetTime64FromUtcTmStruct(parsed.GetTimeInUtc(), 5, 30, true), seconds);
        EXPECT_EQ(UtcTime(parsed.GetAsIso8601String()).GetAsTime64(), seconds);

        UtcTime other;
        other.SetWithTmStructInCurrentTimeZone(parsed.GetTimeInCurrentTimeZone());
        EXPECT_TRUE(other == parsed) << other.GetAsIso8601StringInUTC();
        other.SetWithTime64(seconds);
        EXPECT_EQ(InOriginalZone(other), CVString(text) + L" assumed");
    }
    EXPECT_EQ(VDateTime(kllJanuary).GetTimeInUTC(), kllJanuary);
    EXPECT_EQ(VDateTime(kllJuly).GetTimeInUTC(), kllJuly);
    EXPECT_EQ(VDateTime(kllJuly).GetTimeStruct().tm_hour == 12, std::string_view(GetParam()) == "UTC");
}

INSTANTIATE_TEST_SUITE_P(, TimeInZone, testing::Values("UTC", "Europe/Berlin", "Australia/Sydney", "America/St_Johns"));

TEST(UtcTime, TheCurrentZoneIncludesTheDaylightBias)
{
    const struct
    {
        long bias;
        long daylightBias;
        long hours;
        long minutes;
        const wchar_t* text;
    } cases[] = {
        {-60, -60, 2, 0, L"2017-01-15T12:00:00+02:00 daylight"},
        {210, -60, -2, 30, L"2017-01-15T12:00:00-02:30 daylight"},
        {-630, -30, 11, 0, L"2017-01-15T12:00:00+11:00 daylight"},
    };
    for (const auto& expected : cases)
    {
        const auto zone = InZone(expected.bias, TIME_ZONE_ID_DAYLIGHT, expected.daylightBias);
        long hours = 0;
        long minutes = 0;
        bool daylight = false;
        UtcTime::GetCurrentTimeZoneInformation(hours, minutes, daylight);
        EXPECT_EQ(std::tuple(hours, minutes, daylight), std::tuple(expected.hours, expected.minutes, true));

        UtcTime time;
        time.SetWithTmStructInCurrentTimeZone(Noon(2017, 1, 15));
        EXPECT_EQ(InOriginalZone(time), expected.text);
        EXPECT_EQ(time.GetTimeInUtc().tm_isdst, 0);
    }
}

TEST(UtcTime, MovesAndMeasures)
{
    const auto zone = InZone(-180);
    const UtcTime start(L"2017-02-22T11:00+01:00");
    UtcTime time = start;
    EXPECT_FALSE(time.SetOriginalTimeZoneOffset(60));
    EXPECT_TRUE(time.SetOriginalTimeZoneOffset(120));
    EXPECT_EQ(InOriginalZone(time), L"2017-02-22T11:00:00+02:00");
    EXPECT_EQ(start.GetDeltaInSecondsBetweenTwoClocksUsingUTC(time), -3600);
    EXPECT_EQ(start.GetDeltaInSecondsBetweenTwoClocks(time), 0);

    time.SetWithTime64(start.GetAsTime64());
    EXPECT_EQ(start.GetDeltaInSecondsBetweenTwoClocks(time), 7200);
    EXPECT_TRUE(time.SetOriginalTimeZoneOffset(0));

    time.ModifyTimeInDays(36500);
    time.ModifyTimeInHours(-11);
    time.ModifyTimeInMinutes(2);
    time.ModifyTimeInSeconds(3);
    EXPECT_EQ(time.FormatTimeInUtc(L"%Y-%m-%d %H:%M:%S %w %j"), L"2117-01-28 23:02:03 4 028");
}

TEST(UtcTime, IsBroughtIntoTheComingDay)
{
    const auto zone = InZone(-330);
    for (const int hours : {-100, -1, 1, 23, 25, 47})
    {
        const UtcTime now;
        UtcTime time = now;
        time.ModifyTimeInHours(hours);
        const CVString clock = time.FormatTimeInCurrentTimeZone(L"%H:%M");

        EXPECT_EQ(time.EnsureTimeIsWithinOneDayAfterCurrentTime(), hours < 0 || hours > 24);
        EXPECT_EQ(time.FormatTimeInCurrentTimeZone(L"%H:%M"), clock);
        EXPECT_THAT(time.GetAsTime64() - now.GetAsTime64(), testing::AllOf(testing::Ge(0), testing::Le(kllDay)));
    }
}

TEST(UtcTime, FormattingThatFailsGivesTheEmptyText)
{
    const UtcTime time(L"2017-02-22T11:00+01:00");
    EXPECT_EQ(time.FormatTimeInOriginalTimeZone(L"%H"), L"11");
    EXPECT_EQ(time.FormatTimeInUtc(CVString(L'x', 255) + L"%Y").GetLength(), 259);
    EXPECT_EQ(time.FormatTimeInUtc(CVString(L'x', 256) + L"%Y"), L"");

    const auto failing = SWAP_IMPORT(wcsftime, [](wchar_t* out, size_t room, const wchar_t*, const tm*) {
        std::fill_n(out, room, L'?');
        return 0;
    });
    EXPECT_EQ(VDateTime().FormatTime(L"%Y"), L"");
}

TEST(UtcTime, TheCWrappersRefuseNull)
{
    tm fields{};
    EXPECT_EQ(C_ThreadSafe_gmtime(nullptr, &fields), 0);
    EXPECT_EQ(C_ThreadSafe_localtime(&kllJuly, nullptr), 0);
    EXPECT_EQ(C_ThreadSafe_mktime(nullptr), 0);
    EXPECT_EQ(C_ThreadSafe_localtime(&kllJuly, &fields), 1);
    EXPECT_EQ(C_ThreadSafe_mktime(&fields), kllJuly);
}

TEST(VDateTime, StepsThroughTheGregorianCalendar)
{
    const std::pair<tm, const wchar_t*> cases[] = {
        {Noon(2017, 12, 31), L"2018-01-01"}, {Noon(2017, 4, 30), L"2017-05-01"}, {Noon(2016, 2, 28), L"2016-02-29"},
        {Noon(2000, 2, 28), L"2000-02-29"},  {Noon(2100, 2, 28), L"2100-03-01"},
    };
    for (const auto& [fields, next] : cases)
    {
        VDateTime date(fields);
        date.AddOneDay();
        EXPECT_EQ(date.FormatTime(L"%Y-%m-%d"), next);
    }
    EXPECT_EQ(VDateTime::VDaysInMonth(2017, VDateTime::VRL_MONTH_ENUM{13}), -1);
}

TEST(VDateTime, TimeZeroIsNoTime)
{
    VDateTime date(0LL);
    EXPECT_GT(date.GetTimeInUTC(), kllJuly);
    EXPECT_TRUE(date.SetTime(kllJuly));
    EXPECT_FALSE(date.SetTime(0));
    EXPECT_FALSE(date.SetTimeAsLocalTime(0));
    EXPECT_EQ(date.FormatTime(L"%Y-%m-%d %H"), L"2017-07-15 12");
}
