// Calendar records to seconds and back, against the C library's calendar, and invalid records.
#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

#include "calendar_records.h"
#include "kalmo/time.h"

namespace {

using time_tests::fields;
using time_tests::record;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t secondsBefore1970 = 11'644'473'600;

// The C library's own calendar, as the reference for seconds and days of week.
std::int64_t referenceSeconds(const CalendarTime& t) {
    // struct tm counts years from 1900 and months from 0, so 2004-07-01 goes in as 104, 6 and 1.
    std::tm broken{};
    broken.tm_year = t.year - 1900;
    broken.tm_mon = t.month - 1;
    broken.tm_mday = t.day;
    broken.tm_hour = t.hour;
    broken.tm_min = t.minute;
    broken.tm_sec = t.second;
    // timegm reads the fields as UTC, so the machine's time zone has no effect. Dates before 1970
    // come out negative and the offset lifts them: 1601-01-01 gives 0.
    return static_cast<std::int64_t>(timegm(&broken)) + secondsBefore1970;
}

// Shifts back to the 1970 origin before asking the C library. tm_wday numbers Sunday as 0 and
// Monday as 1, the same numbering that recordOfCount produces.
int referenceDayOfWeek(std::int64_t secondsSince1601) {
    std::time_t unixTime = static_cast<std::time_t>(secondsSince1601 - secondsBefore1970);
    std::tm broken{};
    gmtime_r(&unixTime, &broken);
    return broken.tm_wday;
}

class TimeCalendarRoundTrip : public testing::TestWithParam<CalendarTime> {};

// Checks the way out against timegm first, then feeds the resulting seconds and nanoseconds into
// the way back, so an error made equally in both directions is still noticed.
TEST_P(TimeCalendarRoundTrip, RecordToSecondsAndBack) {
    const CalendarTime& t = GetParam();
    // A valid record never yields a negative value, so -1 would show an output that was not
    // written.
    std::int64_t seconds = -1;
    std::int64_t nanoseconds = -1;
    ASSERT_NE(convertTimeToSecs(&t, &seconds, &nanoseconds), 0);
    EXPECT_EQ(seconds, referenceSeconds(t));
    EXPECT_EQ(nanoseconds, t.millisecond * std::int64_t{1'000'000});

    CalendarTime back{};
    ASSERT_NE(convertSecsToTime(seconds, nanoseconds, &back), 0);
    // The parameters carry day of week 0, which convertTimeToSecs ignores but convertSecsToTime
    // works out, so the expected record needs the real one filled in.
    CalendarTime expected = t;
    expected.dayOfWeek = static_cast<std::uint16_t>(referenceDayOfWeek(seconds));
    EXPECT_EQ(fields(back), fields(expected));
}

// The dates sit on both sides of the leap rules: 1700, 1900 and 2100 have no 29 February, while
// 1604, 2000 and 2400 do. 2038-01-19 03:14:08 is the first second that a signed 32-bit Unix time
// cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Dates, TimeCalendarRoundTrip,
    testing::Values(record(1601, 1, 1), record(1601, 12, 31, 23, 59, 59, 999), record(1604, 2, 29),
                    record(1700, 2, 28), record(1700, 3, 1), record(1899, 12, 31, 12),
                    record(1900, 2, 28), record(1900, 3, 1), record(1970, 1, 1),
                    record(2000, 2, 29, 6, 30), record(2000, 12, 31), record(2001, 1, 1),
                    record(2004, 7, 1, 9, 5, 3, 7), record(2038, 1, 19, 3, 14, 8),
                    record(2100, 2, 28), record(2100, 3, 1), record(2400, 2, 29),
                    record(9999, 12, 31, 23, 59, 59, 999)));

// Every day of four centuries, each 400-year cycle boundary included, against the C library.
TEST(TimeCalendar, EveryDayMatchesTheReferenceCalendar) {
    constexpr std::int64_t secondsPerDay = 86'400;
    // 300 years after 1601: 300 * 365 days plus 75 leap days less the 3 of 1700, 1800 and 1900
    // gives 109,572.
    constexpr std::int64_t firstDay = 109'572; // 1901-01-01
    // Four whole 400-year cycles later, which is 3501-01-01. The loop includes this day and
    // crosses the cycle starts at 2001, 2401, 2801 and 3201.
    constexpr std::int64_t lastDay = firstDay + 4 * 146'097;
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        // Noon, which is why the expected record below has hour 12 and zeros after it.
        std::int64_t seconds = day * secondsPerDay + 43'200;
        CalendarTime t{};
        ASSERT_NE(convertSecsToTime(seconds, 0, &t), 0) << "day " << day;
        std::time_t unixTime = static_cast<std::time_t>(seconds - secondsBefore1970);
        std::tm broken{};
        gmtime_r(&unixTime, &broken);
        ASSERT_EQ(fields(t), fields(record(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday,
                                           12, 0, 0, 0, broken.tm_wday)))
            << "day " << day;
        std::int64_t back = -1;
        ASSERT_NE(convertTimeToSecs(&t, &back, nullptr), 0);
        ASSERT_EQ(back, seconds);
    }
}

TEST(TimeCalendar, TheOriginIsAMondayAtMidnight) {
    // Every field but the day of week starts with a value that differs from the expected one, so a
    // field left unwritten would fail the comparison.
    CalendarTime t = record(2000, 1, 1, 1, 1, 1, 1);
    ASSERT_NE(convertSecsToTime(0, 0, &t), 0);
    EXPECT_EQ(fields(t), fields(record(1601, 1, 1, 0, 0, 0, 0, 1)));
}

class TimeInvalidRecord : public testing::TestWithParam<CalendarTime> {};

// A refused record must leave both outputs as they were, hence the 7s, and must be refused by the
// arithmetic functions as well, once as the first operand and once as the second.
TEST_P(TimeInvalidRecord, DoesNotConvert) {
    const CalendarTime& t = GetParam();
    std::int64_t seconds = 7;
    std::int64_t nanoseconds = 7;
    EXPECT_EQ(convertTimeToSecs(&t, &seconds, &nanoseconds), 0);
    EXPECT_EQ(seconds, 7);
    EXPECT_EQ(nanoseconds, 7);
    CalendarTime result{};
    CalendarTime valid = record(2004, 7, 1);
    EXPECT_EQ(getDifferenceOfTime(&result, &t, &valid), 0);
    EXPECT_EQ(addTimes(&result, &valid, &t), 0);
}

// 1600-12-31 is the day before the origin. 1900-02-29 fails because a century year needs to divide
// by 400 to be a leap year, and 2000-02-30 fails although 2000 is one.
INSTANTIATE_TEST_SUITE_P(Records, TimeInvalidRecord,
                         testing::Values(record(1600, 12, 31), record(0, 0, 0), record(2004, 0, 1),
                                         record(2004, 13, 1), record(2004, 1, 0),
                                         record(2004, 1, 32), record(2004, 4, 31),
                                         record(1900, 2, 29), record(2003, 2, 29),
                                         record(2000, 2, 30), record(2004, 1, 1, 24),
                                         record(2004, 1, 1, 0, 60), record(2004, 1, 1, 0, 0, 60),
                                         record(2004, 1, 1, 0, 0, 0, 1000),
                                         // Beyond the largest count.
                                         record(30829, 1, 1), record(65535, 12, 31)));

// The largest count is 2^63 - 1 = 9,223,372,036,854,775,807, that is 922,337,203,685 seconds and
// 4,775,807 counts of 100 ns, or 477,580,700 ns. Another 100 ns reaches countLimit and is refused.
TEST(TimeCalendar, TheLargestCountConvertsAndTheNextDoesNot) {
    CalendarTime t{};
    ASSERT_NE(convertSecsToTime(922'337'203'685, 477'580'700, &t), 0);
    EXPECT_EQ(fields(t),
              fields(record(30828, 9, 14, 2, 48, 5, 477, referenceDayOfWeek(922'337'203'685))));
    std::int64_t seconds = 0;
    ASSERT_NE(convertTimeToSecs(&t, &seconds, nullptr), 0);
    EXPECT_EQ(seconds, 922'337'203'685);
    EXPECT_EQ(convertSecsToTime(922'337'203'685, 477'580'800, &t), 0);
}

// When converts is 0 the expected record stays empty and is not compared.
struct SecondsCase {
    std::int64_t seconds;
    std::int64_t nanoseconds;
    int converts;
    CalendarTime expected;
};

class TimeSecondsToRecord : public testing::TestWithParam<SecondsCase> {};

TEST_P(TimeSecondsToRecord, TruncatesNanosecondsTowardZero) {
    const SecondsCase& c = GetParam();
    // Starts from a record that no successful case expects, so a call that reports success without
    // writing would fail.
    CalendarTime t = record(1999, 1, 1);
    EXPECT_EQ(convertSecsToTime(c.seconds, c.nanoseconds, &t) != 0, c.converts != 0);
    if (c.converts) {
        EXPECT_EQ(fields(t), fields(c.expected));
    }
}

// One second less 1,500 ns is 10,000,000 - 15 = 9,999,985 counts, shown as 999 ms. -99 ns divides
// to 0 counts and converts, while -100 ns gives -1 and does not. INT64_MAX seconds overflows the
// multiplication. In the last case the multiplication still fits and adding the nanoseconds
// overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSecondsToRecord,
    testing::Values(SecondsCase{90, 0, 1, record(1601, 1, 1, 0, 1, 30, 0, 1)},
                    SecondsCase{1, -1'500, 1, record(1601, 1, 1, 0, 0, 0, 999, 1)},
                    SecondsCase{0, 199, 1, record(1601, 1, 1, 0, 0, 0, 0, 1)},
                    SecondsCase{0, 2'500'000'000, 1, record(1601, 1, 1, 0, 0, 2, 500, 1)},
                    SecondsCase{0, -99, 1, record(1601, 1, 1, 0, 0, 0, 0, 1)},
                    SecondsCase{0, -100, 0, {}}, SecondsCase{-1, 0, 0, {}},
                    SecondsCase{INT64_MAX, 0, 0, {}}, SecondsCase{INT64_MIN, 0, 0, {}},
                    SecondsCase{INT64_MAX / 10'000'000, INT64_MAX, 0, {}}));

// 1,234,567 ns is 12,345 counts. The record keeps 1 ms of that, so the way back gives 10,000
// counts, or 1,000,000 ns.
TEST(TimeCalendar, ARecordKeepsWholeMilliseconds) {
    CalendarTime t{};
    ASSERT_NE(convertSecsToTime(5, 1'234'567, &t), 0);
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    ASSERT_NE(convertTimeToSecs(&t, &seconds, &nanoseconds), 0);
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(nanoseconds, 1'000'000);
}

TEST(TimeCalendar, DateFromReceiverKeepsTheDayOfWeekAtZero) {
    // Day of week 5 and a time of day are set beforehand to show that the call clears them instead
    // of keeping them.
    CalendarTime t = record(1, 2, 3, 4, 5, 6, 7, 5);
    ASSERT_NE(convertDateToTime(1, 7, 2004, &t), 0);
    EXPECT_EQ(fields(t), fields(record(2004, 7, 1)));
    // No validation: the fields are taken as given.
    ASSERT_NE(convertDateToTime(31, 2, 2003, &t), 0);
    // 31 February is stored all the same; countOfRecord would refuse such a record when it is used
    // later.
    EXPECT_EQ(fields(t), fields(record(2003, 2, 31)));
    EXPECT_EQ(convertDateToTime(1, 1, 2000, nullptr), 0);
}

} // namespace
