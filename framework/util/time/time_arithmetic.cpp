// Differences and sums of calendar times, and conversions to and from seconds and dates.
#include <cstdint>

#include "kalmo/time.h"
#include "time_count.h"

using kalmo::time::countLimit;
using kalmo::time::countOfRecord;
using kalmo::time::countsPerSecond;
using kalmo::time::recordOfCount;

namespace {

// Writes the result only when the count has a record, so a refused operation leaves the caller's
// record unchanged.
int storeRecord(std::uint64_t count, CalendarTime* result) {
    auto record = recordOfCount(count);
    if (!record) return 0;
    *result = *record;
    return 1;
}

} // namespace

// The difference a - b is itself stored as a record counted from the origin: 90 seconds becomes
// 1601-01-01 00:01:30. Both operands are turned into counts before anything is written, so result
// may point to a or b.
KALMO_API int getDifferenceOfTime(CalendarTime* result, const CalendarTime* a,
                                  const CalendarTime* b) {
    if (result == nullptr || a == nullptr || b == nullptr) return 0;
    auto countA = countOfRecord(*a);
    auto countB = countOfRecord(*b);
    // A negative difference has no record, as a count it would lie beyond the limit.
    if (!countA || !countB || *countA < *countB) return 0;
    return storeRecord(*countA - *countB, result);
}

// Adds the counts since 1601, so one operand normally serves as a duration, with 1601-01-01 00:00
// as zero.
KALMO_API int addTimes(CalendarTime* result, const CalendarTime* a, const CalendarTime* b) {
    if (result == nullptr || a == nullptr || b == nullptr) return 0;
    auto countA = countOfRecord(*a);
    auto countB = countOfRecord(*b);
    if (!countA || !countB) return 0;
    // Both lie below 2^63, so the sum cannot wrap.
    return storeRecord(*countA + *countB, result);
}

// Either output may be null when the caller does not want it, and neither is written when the
// record is refused.
KALMO_API int convertTimeToSecs(const CalendarTime* time, std::int64_t* seconds,
                                std::int64_t* nanoseconds) {
    if (time == nullptr) return 0;
    auto count = countOfRecord(*time);
    if (!count) return 0;
    if (seconds != nullptr) *seconds = static_cast<std::int64_t>(*count / countsPerSecond);
    if (nanoseconds != nullptr)
        *nanoseconds = static_cast<std::int64_t>(*count % countsPerSecond * 100);
    return 1;
}

KALMO_API int convertSecsToTime(std::int64_t seconds, std::int64_t nanoseconds,
                                CalendarTime* result) {
    if (result == nullptr) return 0;
    std::int64_t count = 0;
    // Both steps are checked because signed overflow is undefined. The sign is tested only on the
    // sum, so negative nanoseconds may borrow from the seconds, as 1 s and -1,500 ns do. Dividing
    // by 100 drops the part of a count toward zero.
    if (__builtin_mul_overflow(seconds, static_cast<std::int64_t>(countsPerSecond), &count) ||
        __builtin_add_overflow(count, nanoseconds / 100, &count) || count < 0)
        return 0;
    return storeRecord(static_cast<std::uint64_t>(count), result);
}

KALMO_API int convertDateToTime(int day, int month, int year, CalendarTime* result) {
    if (result == nullptr) return 0;
    *result = CalendarTime{};
    // Day of week and time of day stay at the zeros set above; the casts keep the low sixteen bits
    // of each argument.
    result->year = static_cast<std::uint16_t>(year);
    result->month = static_cast<std::uint16_t>(month);
    result->day = static_cast<std::uint16_t>(day);
    return 1;
}
