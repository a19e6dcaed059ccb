// Calendar records as text, and the local time with the tick count's milliseconds.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "kalmo/time.h"

namespace {

// Rows fill the record in the struct's own order, with the day of week third, unlike the argument
// order of record().
struct FormatCase {
    CalendarTime time;
    const char* text;
};

class TimeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TimeFormat, WritesFieldsWithoutLeadingZeros) {
    char* text = formatTime(&GetParam().time);
    // Stops the test here on null, before the text is compared.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, GetParam().text);
    // The text is a heap buffer owned by the caller, who releases it with free.
    std::free(text);
}

// Fields: year, month, day of week, day, hour, minute, second, millisecond.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeFormat,
    testing::Values(FormatCase{{2004, 7, 4, 1, 9, 5, 3, 7}, "2004/7/1 9:5:3.7"},
                    // The day of week is not shown.
                    FormatCase{{2004, 7, 6, 1, 9, 5, 3, 7}, "2004/7/1 9:5:3.7"},
                    FormatCase{{2026, 12, 5, 31, 23, 59, 59, 999}, "2026/12/31 23:59:59.999"},
                    FormatCase{{0, 0, 0, 0, 0, 0, 0, 0}, "0/0/0 0:0:0.0"},
                    FormatCase{{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535},
                               "65535/65535/65535 65535:65535:65535.65535"}));

TEST(TimeFormat, NullRecordGivesNull) { EXPECT_EQ(formatTime(nullptr), nullptr); }

// Whole milliseconds of the monotonic clock, rounded down: 12 s and 3,456,789 ns gives 12,003.
std::uint64_t tickNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
}

// Leaves the millisecond out, since a time_t holds whole seconds only.
bool sameSecond(const CalendarTime& t, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return t.year == local.tm_year + 1900 && t.month == local.tm_mon + 1 &&
           t.dayOfWeek == local.tm_wday && t.day == local.tm_mday && t.hour == local.tm_hour &&
           t.minute == local.tm_min && t.second == local.tm_sec;
}

TEST(TimeLocal, IsTheLocalTimeWithTheTickCountsMilliseconds) {
    CalendarTime t{};
    // The clocks are read on both sides of the call, so whatever it read lies between the two
    // readings, even if a second or a millisecond passes meanwhile.
    std::time_t before = std::time(nullptr);
    std::uint64_t ticksBefore = tickNow();
    ASSERT_NE(getLocalTime(&t), 0);
    std::uint64_t ticksAfter = tickNow();
    std::time_t after = std::time(nullptr);

    EXPECT_TRUE(sameSecond(t, before) || sameSecond(t, after));
    bool matchesATick = false;
    // The record holds just the tick's remainder, so each tick in the window is reduced in the
    // same way. A window of 5,998 to 6,001 accepts 998, 999, 0 and 1, which a plain range check on
    // the remainders would get wrong.
    for (std::uint64_t tick = ticksBefore; tick <= ticksAfter && !matchesATick; ++tick)
        matchesATick = t.millisecond == tick % 1000;
    EXPECT_TRUE(matchesATick) << t.millisecond << " not in " << ticksBefore << ".." << ticksAfter;
    // What the trace writes must convert back.
    std::int64_t seconds = 0;
    EXPECT_NE(convertTimeToSecs(&t, &seconds, nullptr), 0);
}

TEST(TimeLocal, NullRecordGivesZero) { EXPECT_EQ(getLocalTime(nullptr), 0); }

} // namespace
