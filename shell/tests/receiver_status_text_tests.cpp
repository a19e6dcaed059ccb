// The receiver's status line and condition: each condition at its bounds, the parts shown only
// when the receiver gave them, and positions to a thousandth of a minute in every quadrant.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

#include "receiver_status_text.h"

namespace {

using orvik::ReceiverCondition;

// Checks the receiver's condition, its position text and the whole status line against fixed
// inputs. The builders emptyStatus, talking and fixAt make a status that the table rows and the
// later tests use as it is or change field by field. Ticks are 32-bit milliseconds, and both the
// current tick and the wall time are passed in, so the tests never have to wait. Positions are
// integers of 2 to the power 54 units per degree, with north negative.
constexpr std::int64_t unitsPerDegree = std::int64_t{1} << 54;

// Degrees and minutes in world units, rounded to the nearest unit.
std::int64_t world(int degrees, double minutes) {
    // A thousandth of a minute is about 300 thousand million units, so the rounding of a double at
    // this size, at most a few hundred units, cannot show in the texts.
    return static_cast<std::int64_t>(degrees * static_cast<double>(unitsPerDegree) +
                                     minutes / 60.0 * static_cast<double>(unitsPerDegree));
}

nimbra::ReceiverStatus emptyStatus() {
    nimbra::ReceiverStatus s{};
    // -1 stands for a count the receiver has not given, since 0 would be a real count; the flags
    // all start at zero.
    s.satellitesUsed = -1;
    s.satellitesInView = -1;
    return s;
}

nimbra::ReceiverStatus fixAt(std::uint32_t tick) {
    nimbra::ReceiverStatus s = emptyStatus();
    s.lineOpen = 1;
    s.sentenceSeen = 1;
    // Sentence and fix share one tick, so a row sets the age of both with one number.
    s.sentenceTick = tick;
    s.fixSeen = 1;
    s.fixTick = tick;
    s.latitude = -world(52, 31.234); // north is negative world y
    s.longitude = world(13, 24.567);
    return s;
}

// The age being judged is now minus the status's tick, in milliseconds.
struct ConditionCase {
    const char* name;
    nimbra::ReceiverStatus status;
    std::uint32_t now;
    ReceiverCondition expected;
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

class ConditionTable : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTable, FollowsTheTicks) {
    EXPECT_EQ(orvik::conditionOf(GetParam().status, GetParam().now), GetParam().expected);
}

// Sentences without any fix; open tells whether the line is still up, as a recent sentence on a
// closed line must not count.
nimbra::ReceiverStatus talking(bool open, std::uint32_t tick) {
    nimbra::ReceiverStatus s = emptyStatus();
    s.lineOpen = open ? 1 : 0;
    s.sentenceSeen = 1;
    s.sentenceTick = tick;
    return s;
}

// The limit is 5000 ms and inclusive: from tick 1000, 6000 still counts and 6001 does not. Past
// it, a status without a fix falls to noReceiver, while one with a fix turns stale. Across the
// wrap, 0x100 minus 0xFFFFFF00 in unsigned 32-bit arithmetic is 0x200, an age of 512 ms.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTable,
    testing::Values(
        ConditionCase{"nothingAtAll", emptyStatus(), 1000, ReceiverCondition::noReceiver},
        ConditionCase{"openButSilent",
                      [] {
                          auto s = emptyStatus();
                          s.lineOpen = 1;
                          return s;
                      }(),
                      1000, ReceiverCondition::noReceiver},
        ConditionCase{"sentencesWithoutFix", talking(true, 1000), 6000,
                      ReceiverCondition::searching},
        ConditionCase{"sentencesStoppedLongAgo", talking(true, 1000), 6001,
                      ReceiverCondition::noReceiver},
        ConditionCase{"lineClosedAfterSentences", talking(false, 1000), 1500,
                      ReceiverCondition::noReceiver},
        ConditionCase{"fixFiveSecondsOld", fixAt(1000), 6000, ReceiverCondition::fix},
        ConditionCase{"fixJustOverFiveSecondsOld", fixAt(1000), 6001, ReceiverCondition::stale},
        // The tick count wraps after 49 days; a fix just before the wrap is still fresh.
        ConditionCase{"fixAcrossTheWrap", fixAt(0xFFFFFF00u), 0x100u, ReceiverCondition::fix},
        ConditionCase{"staleWithTheLineGone",
                      [] {
                          auto s = fixAt(1000);
                          // Closing the line must not turn an old fix into noReceiver; at tick
                          // 20000 it is 19 seconds old and stays stale.
                          s.lineOpen = 0;
                          return s;
                      }(),
                      20000, ReceiverCondition::stale}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

struct PositionCase {
    const char* name;
    std::int64_t latitude;
    std::int64_t longitude;
    const char* expected;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class PositionTable : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionTable, GivesDegreesAndMinutesToAThousandth) {
    EXPECT_EQ(orvik::positionText(GetParam().latitude, GetParam().longitude), GetParam().expected);
}

// Zero counts as N and E. Rounding has to carry into the degrees: 10 degrees 59.9996 minutes is
// 659.9996 minutes, which rounds to 660, or 11 degrees. INT64_MIN is exactly 512 degrees but has
// no positive counterpart in 64 bits, so a plain negation would overflow.
INSTANTIATE_TEST_SUITE_P(
    Positions, PositionTable,
    testing::Values(PositionCase{"northEast", -world(52, 31.234), world(13, 24.567),
                                 "52\u00B031.234'N 13\u00B024.567'E"},
                    PositionCase{"southWest", world(33, 51.5), -world(151, 12.0),
                                 "33\u00B051.500'S 151\u00B012.000'W"},
                    PositionCase{"zero", 0, 0, "0\u00B000.000'N 0\u00B000.000'E"},
                    // 59.9996' rounds up into the next degree, not to "60.000'".
                    PositionCase{"roundsIntoTheNextDegree", -world(10, 59.9996), world(0, 0.0004),
                                 "11\u00B000.000'N 0\u00B000.000'E"},
                    PositionCase{"extremes", -(std::int64_t{90} << 54), std::int64_t{180} << 54,
                                 "90\u00B000.000'N 180\u00B000.000'E"},
                    PositionCase{"beyondAnyWorld", INT64_MIN, INT64_MAX,
                                 "512\u00B000.000'N 512\u00B000.000'E"}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST(ReceiverStatusText, SaysWhatThereIs) {
    const std::time_t wall = 1'700'000'000;
    EXPECT_EQ(orvik::receiverStatusText(emptyStatus(), 1000, wall), "No receiver");

    auto searching = talking(true, 1000);
    EXPECT_EQ(orvik::receiverStatusText(searching, 1000, wall), "Searching");
    // One known count is enough to show the satellite part, with ? for the other; with neither,
    // the part is left out.
    searching.satellitesInView = 9;
    EXPECT_EQ(orvik::receiverStatusText(searching, 1000, wall),
              "Searching, satellites ? used / 9 in view");

    auto fix = fixAt(1000);
    EXPECT_EQ(orvik::receiverStatusText(fix, 1000, wall), "Fix, 52\u00B031.234'N 13\u00B024.567'E");
    // Each value given adds its part: the dimension turns Fix into 3D fix, 5.24 knots is cut to
    // one decimal and 231.4 degrees to whole ones.
    fix.fixDimension = 3;
    fix.satellitesUsed = 8;
    fix.satellitesInView = 12;
    fix.speedGiven = 1;
    fix.speedKnots = 5.24;
    fix.courseGiven = 1;
    fix.courseDegrees = 231.4;
    EXPECT_EQ(orvik::receiverStatusText(fix, 1000, wall),
              "3D fix, satellites 8 used / 12 in view, 5.2 kn, course 231\u00B0, "
              "52\u00B031.234'N 13\u00B024.567'E");
    fix.fixDimension = 2;
    // courseDegrees still holds 231.4, so the flag alone must hide the course.
    fix.courseGiven = 0;
    EXPECT_EQ(orvik::receiverStatusText(fix, 1000, wall),
              "2D fix, satellites 8 used / 12 in view, 5.2 kn, 52\u00B031.234'N 13\u00B024.567'E");
}

TEST(ReceiverStatusText, TellsSinceWhenAFixIsStale) {
    const std::time_t wall = 1'700'000'000;
    std::tm local{};
    // The fix is 65,000 ms old by the ticks, so its wall time is 65 seconds back; converting to
    // local time here keeps the test independent of the time zone.
    const std::time_t then = wall - 65;
    localtime_r(&then, &local);
    char expected[16];
    std::strftime(expected, sizeof expected, "%H:%M:%S", &local);
    EXPECT_EQ(orvik::receiverStatusText(fixAt(1000), 1000 + 65'000, wall),
              std::string("Stale since ") + expected + ", 52\u00B031.234'N 13\u00B024.567'E");
}

} // namespace
