// The local time with the tick count's milliseconds, and calendar records as text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kalmo/time.h"

namespace {

bool readTickCount(std::uint64_t& milliseconds) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                   static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return true;
}

} // namespace

KALMO_API int getLocalTime(CalendarTime* time) {
    if (time == nullptr) return 0;
    std::uint64_t ticks = 0;
    if (!readTickCount(ticks)) return 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return 0;
    time->year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time->month = static_cast<std::uint16_t>(local.tm_mon + 1);
    time->dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    time->day = static_cast<std::uint16_t>(local.tm_mday);
    time->hour = static_cast<std::uint16_t>(local.tm_hour);
    time->minute = static_cast<std::uint16_t>(local.tm_min);
    time->second = static_cast<std::uint16_t>(local.tm_sec);
    // The wall clock is read in whole seconds; the tick count gives the trace its ordering
    // within one.
    time->millisecond = static_cast<std::uint16_t>(ticks % 1000u);
    return 1;
}

KALMO_API char* formatTime(const CalendarTime* time) {
    if (time == nullptr) return nullptr;
    static constexpr char format[] = "%d/%d/%d %d:%d:%d.%d";
    // Seven 16-bit fields of at most five digits and six separators always fit.
    char text[48];
    int length = std::snprintf(text, sizeof text, format, time->year, time->month, time->day,
                               time->hour, time->minute, time->second, time->millisecond);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return nullptr;
    auto* result = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (result == nullptr) return nullptr;
    std::memcpy(result, text, static_cast<std::size_t>(length) + 1);
    return result;
}
