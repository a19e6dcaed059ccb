// Receiver records into track points.
#include "receiver_points.h"

#include <chrono>

#include "utc_days.h"
#include "kalmo/geometry.h"

namespace tracks {
namespace {

constexpr std::int64_t dayMs = 86400000;
constexpr double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
// Records of a time of day only come out dated on the first day the calendar counts from.
constexpr int undatedYear = 1601;
// A knot is 1852 metres an hour, so 10 knots come out as about 5.144 m/s.
constexpr double metresPerSecondPerKnot = 1852.0 / 3600.0;

// The day start that puts the time of day nearest to the reference.
std::int64_t nearestDay(std::int64_t dayStart, std::int64_t timeOfDay, std::int64_t reference) {
    // With a reference of 23:59:59 and a time of day of 00:00:01, this lands almost a day too
    // early, so the next day is returned. A gap of exactly half a day keeps the given day.
    const std::int64_t at = dayStart + timeOfDay;
    if (at - reference > dayMs / 2) return dayStart - dayMs;
    if (reference - at > dayMs / 2) return dayStart + dayMs;
    return dayStart;
}

} // namespace

std::int64_t systemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ReceiverPoints::Outcome ReceiverPoints::pointOf(const nimbra::ReceiverRecord& record,
                                                std::int64_t systemNowMs, GpxPoint* point) {
    if (record.kind != nimbra::receiverPositionRecord ||
        (record.flags & nimbra::receiverHasTime) == 0) {
        return notAFix;
    }
    const CalendarTime& t = record.time;
    // 01:02:03.004 gives 3723004.
    const std::int64_t timeOfDay =
        ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t{1000} + t.millisecond;
    std::int64_t day;
    if (t.year > undatedYear) {
        day = daysFromCivil(t.year, t.month, t.day) * dayMs;
        // Kept even when the record turns out to have no coordinates, so a receiver without a fix
        // can still supply the date for later undated records.
        dayStartMs_ = day;
    } else if (dayStartMs_ >= 0) {
        // Past midnight the time of day starts again from 0 before a dated sentence says so.
        day = nearestDay(dayStartMs_, timeOfDay, lastMs_);
    } else {
        // Adding a day before the second remainder rounds down to midnight for clocks before 1970
        // too.
        const std::int64_t today = systemNowMs - ((systemNowMs % dayMs) + dayMs) % dayMs;
        // If the clock says 23:59:59 and the receiver already 00:00:01, the point gets tomorrow's
        // date. The guess is not stored as a date, so it is made anew until a dated record comes.
        day = nearestDay(today, timeOfDay, systemNowMs);
    }
    const std::uint32_t both = nimbra::receiverHasLatitude | nimbra::receiverHasLongitude;
    // This comes after the date handling on purpose, and leaves *point untouched.
    if ((record.flags & both) != both) return lostFix;
    *point = GpxPoint{};
    // The record's latitude grows southward, hence the change of sign.
    point->latitude = -static_cast<double>(record.latitude) / unitsPerDegree;
    point->longitude = static_cast<double>(record.longitude) / unitsPerDegree;
    point->hasTime = true;
    point->timeMs = day + timeOfDay;
    // Only a complete fix moves the reference that nearestDay() measures from.
    lastMs_ = point->timeMs;
    if ((record.flags & nimbra::receiverHasAltitude) != 0) {
        point->hasElevation = true;
        point->elevation = static_cast<double>(record.altitude) / 1000.0;
    }
    return fix;
}

void addFixDetails(const nimbra::ReceiverStatusReader* status, GpxPoint* point) {
    if (status == nullptr || status->fixDetails == nullptr || !point->hasTime) return;
    // The status is searched by milliseconds of the day, so the date worked out in pointOf() plays
    // no part in the match.
    const auto timeOfDay = static_cast<std::int32_t>(((point->timeMs % dayMs) + dayMs) % dayMs);
    nimbra::ReceiverFixDetails details{};
    if (status->fixDetails(status, timeOfDay, &details) == 0) return;
    // A negative detail means no sentence gave it; the point then keeps the value it had.
    if (details.satellitesUsed >= 0) point->satellites = details.satellitesUsed;
    if (details.hdop >= 0) point->hdop = details.hdop;
    if (details.speedKnots >= 0) point->speed = details.speedKnots * metresPerSecondPerKnot;
    if (details.courseDegrees >= 0) point->course = details.courseDegrees;
}

} // namespace tracks
