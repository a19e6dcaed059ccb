// Telling the receiver's status: the condition, satellites, speed, course and position.
#include "receiver_status_text.h"

#include <cinttypes>
#include <cstdio>
#include "kalmo/geometry.h"

namespace orvik {
namespace {

// Turns a snapshot of the receiver's status into one line of text. The condition is decided first,
// from tick differences, and it picks the parts that follow: satellites while searching;
// satellites, motion and position with a fix; the time and the last position once the fix is
// stale. Satellites and motion bring their own leading commas, so a missing part leaves no gap in
// the line.
constexpr std::int64_t unitsPerDegree = geometryWorldUnitsPerDegree;

// Whole degrees and thousandths of a minute, rounded, so that 59.9996' becomes the next degree.
std::string angleText(std::int64_t units, char hemisphere) {
    // Negating the lowest 64-bit value would overflow, so 1 is added before the negation and again
    // after it: -5 becomes 4, then 5.
    const std::uint64_t magnitude = units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1
                                              : static_cast<std::uint64_t>(units);
    // Thousandths of a minute: 60000 per degree; in 128-bit so that no world value overflows.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(magnitude) * 60000u +
                                     static_cast<unsigned __int128>(unitsPerDegree / 2);
    // The half degree added above makes this division round to the nearest thousandth instead of
    // down.
    const std::uint64_t thousandths = static_cast<std::uint64_t>(scaled / unitsPerDegree);
    // 3151234 thousandths give 52 degrees with 31234 left, which splits into 31 and 234:
    // 52°31.234'. The rounding comes before this split, so a carry reaches the degrees.
    const std::uint64_t degrees = thousandths / 60000u;
    const std::uint64_t minuteThousandths = thousandths % 60000u;
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 "\u00B0%02" PRIu64 ".%03" PRIu64 "'%c", degrees,
                  minuteThousandths / 1000u, minuteThousandths % 1000u, hemisphere);
    return text;
}

std::string satellitesText(const nimbra::ReceiverStatus& status) {
    // A negative count means not known: two of them give no text, a single one shows as "?", as in
    // ", satellites 5 used / ? in view".
    if (status.satellitesUsed < 0 && status.satellitesInView < 0) return std::string();
    const auto count = [](std::int32_t n) { return n < 0 ? std::string("?") : std::to_string(n); };
    return ", satellites " + count(status.satellitesUsed) + " used / " +
           count(status.satellitesInView) + " in view";
}

std::string motionText(const nimbra::ReceiverStatus& status) {
    std::string text;
    char piece[48];
    if (status.speedGiven) {
        std::snprintf(piece, sizeof piece, ", %.1f kn", status.speedKnots);
        text += piece;
    }
    if (status.courseGiven) {
        std::snprintf(piece, sizeof piece, ", course %.0f\u00B0", status.courseDegrees);
        text += piece;
    }
    return text;
}

std::string clockText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace

// Once a fix was seen the answer is fix or stale, never searching, whatever the line does. An age
// of exactly 5000 still counts as fresh. With fixTick 0xFFFFFF00 and nowTick 0x100 the difference
// is 0x200, or 512 milliseconds.
ReceiverCondition conditionOf(const nimbra::ReceiverStatus& status, std::uint32_t nowTick) {
    // Unsigned differences stay right across the tick count's wrap.
    if (status.fixSeen)
        return nowTick - status.fixTick <= staleAfterMilliseconds ? ReceiverCondition::fix
                                                                  : ReceiverCondition::stale;
    if (status.lineOpen && status.sentenceSeen &&
        nowTick - status.sentenceTick <= staleAfterMilliseconds)
        return ReceiverCondition::searching;
    return ReceiverCondition::noReceiver;
}

std::string positionText(std::int64_t latitude, std::int64_t longitude) {
    // World y grows to the south; the equator and the prime meridian count as north and east.
    return angleText(latitude, latitude > 0 ? 'S' : 'N') + " " +
           angleText(longitude, longitude < 0 ? 'W' : 'E');
}

std::string receiverStatusText(const nimbra::ReceiverStatus& status, std::uint32_t nowTick,
                               std::time_t wallNow) {
    switch (conditionOf(status, nowTick)) {
    case ReceiverCondition::noReceiver: return "No receiver";
    case ReceiverCondition::searching: return "Searching" + satellitesText(status);
    case ReceiverCondition::fix: {
        const char* fix = status.fixDimension == 3   ? "3D fix"
                          : status.fixDimension == 2 ? "2D fix"
                                                     : "Fix";
        return fix + satellitesText(status) + motionText(status) + ", " +
               positionText(status.latitude, status.longitude);
    }
    case ReceiverCondition::stale: {
        // Ticks give only an age, so the time of the fix is counted back from wallNow. 7900
        // milliseconds become 7 whole seconds, and at 12:00:10 the line tells 12:00:03.
        const std::time_t age = static_cast<std::time_t>((nowTick - status.fixTick) / 1000u);
        return "Stale since " + clockText(wallNow - age) + ", " +
               positionText(status.latitude, status.longitude);
    }
    }
    return std::string();
}

} // namespace orvik
