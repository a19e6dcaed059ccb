// Differences and sums of calendar times, across boundaries and beyond the largest count.
#include <cstdint>

#include <gtest/gtest.h>

#include "calendar_records.h"
#include "kalmo/time.h"

namespace {

using time_tests::fields;
using time_tests::record;

// A difference is stored as a calendar record counted from 1 January 1601, so 1.5 seconds reads as
// that date at 00:00:01.500. The final 1 is its day of week, a Monday.
TEST(TimeDifference, OfTwoTimesOnOneDayInSecondsAndNanoseconds) {
    CalendarTime later = record(2004, 7, 1, 10, 0, 1, 500);
    CalendarTime earlier = record(2004, 7, 1, 10, 0, 0, 0);
    CalendarTime difference{};
    ASSERT_NE(getDifferenceOfTime(&difference, &later, &earlier), 0);
    EXPECT_EQ(fields(difference), fields(record(1601, 1, 1, 0, 0, 1, 500, 1)));
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    ASSERT_NE(convertTimeToSecs(&difference, &seconds, &nanoseconds), 0);
    EXPECT_EQ(seconds, 1);
    // The 500 milliseconds come back as the part below one second: 500 times 1,000,000
    // nanoseconds.
    EXPECT_EQ(nanoseconds, 500'000'000);
}

// a is the later or equal time, b the earlier one, and seconds is a minus b.
struct DifferenceCase {
    CalendarTime a;
    CalendarTime b;
    std::int64_t seconds;
};

class TimeDifferenceAcross : public testing::TestWithParam<DifferenceCase> {};

TEST_P(TimeDifferenceAcross, Boundaries) {
    const DifferenceCase& c = GetParam();
    CalendarTime difference{};
    ASSERT_NE(getDifferenceOfTime(&difference, &c.a, &c.b), 0);
    // Starts at -1 so that the case of two equal times proves that a zero was written. The
    // nanoseconds are optional and left out here.
    std::int64_t seconds = -1;
    ASSERT_NE(convertTimeToSecs(&difference, &seconds, nullptr), 0);
    EXPECT_EQ(seconds, c.seconds);
}

// From 28 February to 1 March is two days in 2004, a leap year, but one day in 2003 and in 1900,
// since a century year not divisible by 400 has no leap day. For the same reason 2004 as a whole
// counts 366 days.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeDifferenceAcross,
    testing::Values(DifferenceCase{record(2005, 1, 1), record(2004, 12, 31, 23, 59, 30), 30},
                    DifferenceCase{record(2004, 3, 1), record(2004, 2, 28), 2 * 86'400},
                    DifferenceCase{record(2003, 3, 1), record(2003, 2, 28), 86'400},
                    DifferenceCase{record(1900, 3, 1), record(1900, 2, 28), 86'400},
                    DifferenceCase{record(2004, 8, 1), record(2004, 7, 31, 12), 43'200},
                    DifferenceCase{record(2005, 1, 1), record(2004, 1, 1), 366 * 86'400},
                    DifferenceCase{record(2004, 7, 1, 9), record(2004, 7, 1, 9), 0}));

TEST(TimeDifference, NegativeDifferenceDoesNotConvert) {
    CalendarTime later = record(2004, 7, 1, 10, 0, 1);
    CalendarTime earlier = record(2004, 7, 1, 10, 0, 0);
    CalendarTime difference{};
    // The operands are swapped, which would give minus one second, a time before the origin that
    // no duration record stands for.
    EXPECT_EQ(getDifferenceOfTime(&difference, &earlier, &later), 0);
    EXPECT_EQ(getDifferenceOfTime(nullptr, &later, &earlier), 0);
}

// Durations are records of the origin plus the duration: this is one day.
const CalendarTime oneDay = record(1601, 1, 2);

// added is a duration in the form of oneDay, and sum carries the day of week expected for the new
// date.
struct AdditionCase {
    CalendarTime time;
    CalendarTime added;
    CalendarTime sum;
};

class TimeAddition : public testing::TestWithParam<AdditionCase> {};

TEST_P(TimeAddition, CarriesIntoDaysMonthsAndYears) {
    const AdditionCase& c = GetParam();
    CalendarTime sum{};
    ASSERT_NE(addTimes(&sum, &c.time, &c.added), 0);
    EXPECT_EQ(fields(sum), fields(c.sum));
    // Addition commutes, and the result may be an operand.
    CalendarTime inPlace = c.added;
    // Here the output is also the second operand, so the sum has to come out right even though
    // writing it replaces an input.
    ASSERT_NE(addTimes(&inPlace, &c.time, &inPlace), 0);
    EXPECT_EQ(fields(inPlace), fields(c.sum));
}

// One millisecond added to the last one of 2004 carries through every field into 2005. The record
// for 2 January 1602 is a duration of 365 + 1 = 366 days, which leads from 31 January 2004 to 31
// January 2005 because 2004 is a leap year.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAddition,
    testing::Values(
        // The last field of an expected sum is its day of week.
        AdditionCase{record(2004, 2, 28), oneDay, record(2004, 2, 29, 0, 0, 0, 0, 0)},
        AdditionCase{record(2003, 2, 28), oneDay, record(2003, 3, 1, 0, 0, 0, 0, 6)},
        AdditionCase{record(1900, 2, 28), oneDay, record(1900, 3, 1, 0, 0, 0, 0, 4)},
        AdditionCase{record(2000, 2, 28), oneDay, record(2000, 2, 29, 0, 0, 0, 0, 2)},
        AdditionCase{record(2004, 12, 31, 23, 59, 59, 999), record(1601, 1, 1, 0, 0, 0, 1),
                     record(2005, 1, 1, 0, 0, 0, 0, 6)},
        AdditionCase{record(2004, 4, 30, 23), record(1601, 1, 1, 1, 30),
                     record(2004, 5, 1, 0, 30, 0, 0, 6)},
        AdditionCase{record(2004, 1, 31), record(1602, 1, 2), record(2005, 1, 31, 0, 0, 0, 0, 1)}));

// How the receiver's fixes get their time: the date at midnight plus the seconds of the day.
TEST(TimeAddition, DateOfAFixPlusItsTimeOfDay) {
    // The date is passed as day, month, year, the reverse of the order in record.
    CalendarTime date{};
    ASSERT_NE(convertDateToTime(1, 7, 2004, &date), 0);
    CalendarTime timeOfDay{};
    // 9 hours, 5 minutes and 3 seconds make 32,703 seconds, which become a duration from the 1601
    // origin. That is why it can be added to the date directly.
    ASSERT_NE(convertSecsToTime(9 * 3600 + 5 * 60 + 3, 0, &timeOfDay), 0);
    CalendarTime fix{};
    ASSERT_NE(addTimes(&fix, &date, &timeOfDay), 0);
    EXPECT_EQ(fields(fix), fields(record(2004, 7, 1, 9, 5, 3, 0, 4)));
}

// Both operands lie about 28,399 years after 1601, so the sum would fall near the year 58,399.
// That number still fits a 16-bit year, so it is the count of time that has to report the failure.
TEST(TimeAddition, BeyondTheLargestCountFails) {
    CalendarTime late = record(30000, 1, 1);
    CalendarTime result{};
    EXPECT_EQ(addTimes(&result, &late, &late), 0);
}

} // namespace
