// Days since 1970-01-01 and the proleptic Gregorian calendar date, both ways.
#pragma once

#include <cstdint>

namespace tracks {

// Years are counted from March, which puts the leap day last. For 2000-03-01 the era is 5 and the
// day of the era 0, so 5 * 146097 - 719468 = 11017.
inline std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = static_cast<int>(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline void civilFromDays(std::int64_t days, int* year, int* month, int* day) {
    days += 719468;
    // Rounds down for days before the era's start too, which keeps dayOfEra within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Index 0 is March; 10 and 11 are January and February, which belong to the next calendar
    // year.
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2));
}

} // namespace tracks
