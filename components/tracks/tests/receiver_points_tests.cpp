// Fix times made whole: a sentence's own date, the last date one gave (also across midnight),
// or the system's day; records that are no fix.
#include <gtest/gtest.h>

#include "receiver_points.h"

namespace {

using namespace tracks;

constexpr std::int64_t day = 86400000;
constexpr std::int64_t dec23 = 20810 * day; // 2026-12-23T00:00Z

nimbra::ReceiverRecord record(int year, int month, int dayOfMonth, int hour, int minute,
                              unsigned flags = 7) {
    nimbra::ReceiverRecord r{};
    r.kind = nimbra::receiverPositionRecord;
    r.flags = flags;
    r.time = CalendarTime{static_cast<std::uint16_t>(year),
                          static_cast<std::uint16_t>(month),
                          0,
                          static_cast<std::uint16_t>(dayOfMonth),
                          static_cast<std::uint16_t>(hour),
                          static_cast<std::uint16_t>(minute),
                          30,
                          250};
    r.latitude = -(std::int64_t{1} << 54) * 10; // 10 degrees north
    r.longitude = (std::int64_t{1} << 53);      // half a degree east
    r.altitude = 1500;
    return r;
}

nimbra::ReceiverRecord timeOfDay(int hour, int minute) { return record(1601, 1, 1, hour, minute); }

TEST(ReceiverPoints, TimesTakeTheBestDateKnown) {
    struct Step {
        nimbra::ReceiverRecord record;
        std::int64_t systemNow;
        std::int64_t expected;
    };
    const std::int64_t halfPast = 30 * 1000 + 250;
    const Step steps[] = {
        // No date yet: the system's day, or the one before when the time of day is ahead of it.
        {timeOfDay(23, 59), dec23 + 10 * 60000, dec23 - day + (23 * 60 + 59) * 60000 + halfPast},
        {timeOfDay(10, 0), dec23 + 11 * 3600000, dec23 + 10 * 3600000 + halfPast},
        // A dated sentence sets the date; undated ones after it keep it, and go on to the next
        // day once their time of day starts again after midnight.
        {record(2006, 3, 1, 23, 58), dec23, 13208 * day + (23 * 60 + 58) * 60000 + halfPast},
        {timeOfDay(23, 59), dec23, 13208 * day + (23 * 60 + 59) * 60000 + halfPast},
        {timeOfDay(0, 1), dec23, 13209 * day + 60000 + halfPast},
        {timeOfDay(0, 2), dec23, 13209 * day + 2 * 60000 + halfPast},
    };
    ReceiverPoints points;
    for (const Step& step : steps) {
        GpxPoint point;
        ASSERT_EQ(points.pointOf(step.record, step.systemNow, &point), ReceiverPoints::fix);
        EXPECT_EQ(point.timeMs, step.expected)
            << step.record.time.hour << ":" << step.record.time.minute;
        EXPECT_DOUBLE_EQ(point.latitude, 10.0);
        EXPECT_DOUBLE_EQ(point.longitude, 0.5);
        EXPECT_FALSE(point.hasElevation);
    }
}

TEST(ReceiverPoints, RecordsThatAreNoFix) {
    ReceiverPoints points;
    GpxPoint point;
    nimbra::ReceiverRecord withAltitude = record(2026, 12, 23, 1, 0, 15);
    ASSERT_EQ(points.pointOf(withAltitude, dec23, &point), ReceiverPoints::fix);
    EXPECT_TRUE(point.hasElevation);
    EXPECT_DOUBLE_EQ(point.elevation, 1.5);
    EXPECT_EQ(points.pointOf(record(2026, 12, 23, 1, 0, 3), dec23, &point),
              ReceiverPoints::lostFix);
    EXPECT_EQ(points.pointOf(record(2026, 12, 23, 1, 0, 6), dec23, &point),
              ReceiverPoints::notAFix);
    nimbra::ReceiverRecord satellites = record(2026, 12, 23, 1, 0, 0x60);
    satellites.kind = nimbra::receiverSatelliteRecord;
    EXPECT_EQ(points.pointOf(satellites, dec23, &point), ReceiverPoints::notAFix);
}

} // namespace
