// Building and comparing calendar records in the time tests.
#pragma once

#include <cstdint>
#include <tuple>

#include "kalmo/time.h"

namespace time_tests {

// The day of week comes last here although the struct keeps it between month and day, so
// record(2004, 7, 1) leaves it at 0.
inline CalendarTime record(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0, int millisecond = 0, int dayOfWeek = 0) {
    auto field = [](int value) { return static_cast<std::uint16_t>(value); };
    return CalendarTime{field(year), field(month),  field(dayOfWeek), field(day),
                        field(hour), field(minute), field(second),    field(millisecond)};
}

// Member order, so two records compare and print field by field as tuples.
inline auto fields(const CalendarTime& t) {
    return std::make_tuple(t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second,
                           t.millisecond);
}

} // namespace time_tests
