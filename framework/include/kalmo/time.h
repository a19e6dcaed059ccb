// Calendar times, durations and the processor time of the calling thread.
//
// Arithmetic goes through the time count: unsigned 100-nanosecond intervals since
// 1601-01-01 00:00:00. A duration is the calendar record of the origin plus that duration
// (90 seconds is 1601-01-01 00:01:30.000). Counts at or above 2^63 do not convert.
#pragma once

#include <cstdint>

#include "kalmo/base.h"

// The calendar time record, 16 bytes, kept byte for byte as receivers and records store it.
struct CalendarTime {
    std::uint16_t year;
    std::uint16_t month;     // 1..12
    std::uint16_t dayOfWeek; // 0..6, 0 Sunday
    std::uint16_t day;       // 1..31
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t millisecond;
};
static_assert(sizeof(CalendarTime) == 16, "the calendar time record is 16 bytes");

struct TimeCounter {
    int updates;
    CalendarTime userTimeAtInit;
    CalendarTime kernelTimeAtInit;
    CalendarTime userTimeElapsed;   // a duration, measured at the last update
    CalendarTime kernelTimeElapsed; // a duration, measured at the last update
};

// Fills the record with the local time, its millisecond field taken from the tick count
// modulo 1000. Non-zero on success; 0 for a null record or when the clock cannot be read.
KALMO_API int getLocalTime(CalendarTime* time);

// A new text "year/month/day hour:minute:second.millisecond" without leading zeros;
// null for a null record or when memory ran out.
KALMO_API char* formatTime(const CalendarTime* time);

// result = a - b as time counts. Non-zero on success; 0 when a record does not convert or
// the difference is negative, the result record then unspecified.
KALMO_API int getDifferenceOfTime(CalendarTime* result, const CalendarTime* a,
                                  const CalendarTime* b);

// result = a + b as time counts; result may be one of the operands. Non-zero on success.
KALMO_API int addTimes(CalendarTime* result, const CalendarTime* a, const CalendarTime* b);

// seconds = count / 10^7, nanoseconds = (count mod 10^7) * 100. Non-zero on success; 0 and
// both outputs untouched when the record does not convert.
KALMO_API int convertTimeToSecs(const CalendarTime* time, std::int64_t* seconds,
                                std::int64_t* nanoseconds);

// The record of the count seconds * 10^7 + nanoseconds / 100 (truncated toward zero).
// Non-zero on success; 0 when that count is negative or too large.
KALMO_API int convertSecsToTime(std::int64_t seconds, std::int64_t nanoseconds,
                                CalendarTime* result);

// Sets year, month and day, everything else 0; no validation. 1, or 0 for a null record.
KALMO_API int convertDateToTime(int day, int month, int year, CalendarTime* result);

// Clears the counter and stores the thread's user and kernel times. Non-zero on success;
// 0 and the counter unchanged when the thread times cannot be read.
KALMO_API int initTimeCounter(TimeCounter* counter);

// Elapsed times = the thread's times now - the times at initialisation; updates + 1.
KALMO_API int updateTimeCounter(TimeCounter* counter);

// Adds the thread's processor time since the counter's previous update (or its
// initialisation) to the accumulator's elapsed times and counts an update there, then
// updates the counter from the same reading. 0 and nothing changed when the times cannot
// be read or the two are the same counter.
KALMO_API int updateTimeCounterAndAccumulate(TimeCounter* counter, TimeCounter* accumulator);

// Total (user + kernel), kernel and user elapsed times as seconds and nanoseconds, in this
// order. Non-zero on success.
KALMO_API int extractTimeCounter(const TimeCounter* counter, std::int64_t* totalSeconds,
                                 std::int64_t* totalNanoseconds, std::int64_t* kernelSeconds,
                                 std::int64_t* kernelNanoseconds, std::int64_t* userSeconds,
                                 std::int64_t* userNanoseconds);
