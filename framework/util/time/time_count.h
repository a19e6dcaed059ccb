// Calendar records and time counts (100 ns since 1601-01-01), internal to the time area.
#pragma once

#include <cstdint>
#include <optional>

#include "kalmo/time.h"

namespace kalmo::time {

inline constexpr std::uint64_t countsPerSecond = 10'000'000;
inline constexpr std::uint64_t countsPerMillisecond = 10'000;
// Counts from here on have no calendar record.
inline constexpr std::uint64_t countLimit = std::uint64_t{1} << 63;

// The count of a valid record (the day of week is not looked at); nothing for a record
// outside the calendar or beyond the count limit.
std::optional<std::uint64_t> countOfRecord(const CalendarTime& time);

// The record of a count below the limit, the day of week included.
std::optional<CalendarTime> recordOfCount(std::uint64_t count);

} // namespace kalmo::time
