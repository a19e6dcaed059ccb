// Calendar records to time counts and back: leap years, months, 400-year cycles.
#include "time_count.h"

namespace kalmo::time {

namespace {

constexpr std::uint64_t secondsPerDay = 86'400;
// 400 * 365 plus 97 leap days. A century from the origin normally has 24 leap days, and four years
// have one.
constexpr std::uint64_t daysPer400Years = 146'097;
constexpr std::uint64_t daysPer100Years = 36'524;
constexpr std::uint64_t daysPer4Years = 1'461;
// Starting at 1601 puts the leap year at the end of each group of 4 and of 400 years, which the
// divisions in recordOfCount rely on.
constexpr int originYear = 1601;

bool isLeapYear(std::uint64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table.
int daysInMonth(std::uint64_t year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::optional<std::uint64_t> countOfRecord(const CalendarTime& time) {
    // The month is tested before daysInMonth is called, so the table is not read outside its
    // range.
    if (time.year < originYear || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
        time.second > 59 || time.millisecond > 999)
        return std::nullopt;
    // Full years since 1601 give the days, with leap days added by the same rule as isLeapYear.
    // For 2004 that is 403 years: 147,095 + 100 - 4 + 1 = 147,192 days.
    std::uint64_t yearsBefore = time.year - originYear;
    std::uint64_t days =
        yearsBefore * 365 + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400;
    for (int month = 1; month < time.month; ++month)
        days += static_cast<std::uint64_t>(daysInMonth(time.year, month));
    days += time.day - 1u;
    std::uint64_t seconds =
        days * secondsPerDay + time.hour * 3600u + time.minute * 60u + time.second;
    std::uint64_t subSecond = time.millisecond * countsPerMillisecond;
    // Sixteen-bit years keep seconds far below 2^64 / 10^7, so only the limit can be passed.
    if (seconds > (countLimit - 1 - subSecond) / countsPerSecond) return std::nullopt;
    return seconds * countsPerSecond + subSecond;
}

std::optional<CalendarTime> recordOfCount(std::uint64_t count) {
    if (count >= countLimit) return std::nullopt;
    std::uint64_t seconds = count / countsPerSecond;
    std::uint64_t days = seconds / secondsPerDay;
    std::uint64_t secondOfDay = seconds % secondsPerDay;

    CalendarTime time{};
    // 1601-01-01 was a Monday.
    time.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);

    // 1601 begins a 400-year cycle; the last day of a cycle or century is the leap day
    // that the divisions below would otherwise carry into the next one.
    std::uint64_t year = originYear + 400 * (days / daysPer400Years);
    std::uint64_t rest = days % daysPer400Years;
    // On the last day of a cycle, rest is 146,096 and the division gives 4, so it is held at 3.
    // That leaves 36,524, then 24 groups of four years and 1,460 days, where the years are held at
    // 3 too. The result is day 365 of 2000, counted from 0: 31 December.
    std::uint64_t centuries = rest / daysPer100Years < 3 ? rest / daysPer100Years : 3;
    rest -= centuries * daysPer100Years;
    // Needs no cap, as at most 36,524 days are left and that gives 24.
    std::uint64_t quadrennia = rest / daysPer4Years;
    rest %= daysPer4Years;
    std::uint64_t years = rest / 365 < 3 ? rest / 365 : 3;
    rest -= years * 365;
    year += 100 * centuries + 4 * quadrennia + years;

    int month = 1;
    // rest is below the length of the year, so the loop stops by December.
    while (rest >= static_cast<std::uint64_t>(daysInMonth(year, month))) {
        rest -= static_cast<std::uint64_t>(daysInMonth(year, month));
        ++month;
    }
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(rest + 1);
    time.hour = static_cast<std::uint16_t>(secondOfDay / 3600);
    time.minute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    time.second = static_cast<std::uint16_t>(secondOfDay % 60);
    // Counts below a whole millisecond are dropped here, so a round trip through a record rounds
    // down.
    time.millisecond = static_cast<std::uint16_t>(count % countsPerSecond / countsPerMillisecond);
    return time;
}

} // namespace kalmo::time
