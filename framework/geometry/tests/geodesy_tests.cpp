// Great-circle distances, distances as world units and the split into degrees, minutes, seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry_fixtures.h"
#include "kalmo/geodesy.h"
#include "kalmo/geometry.h"

using namespace geometry_test;

namespace {

// Checks the distance, the metres-to-units conversion and the sexagesimal split against values
// worked out from the sphere's radius and the size of a degree. Distances and splits run from
// tables whose rows carry a name, traced so that a failure tells its row; the conversion is
// checked value by value. Tolerances follow the spacing of doubles at the size of the result,
// while zeros, saturation and the split are compared exactly.
constexpr std::int64_t degree = geometryWorldUnitsPerDegree;
// Must equal earthRadius in geodesy.cpp, which is local to that file; the expected arcs are this
// radius times an angle in radians.
constexpr double radius = 6378137.0;

// Coordinates are in world units, x the longitude and y the latitude, north being negative; metres
// and tolerance are in metres. A row without a tolerance gets the default.
struct DistanceCase {
    const char* name;
    std::int64_t px, py, qx, qy;
    double metres;
    double tolerance = 1e-6;
};

// The rows cover arcs along a meridian, along the equator and across both, up to half a turn. At
// 60° the cosine of the latitude halves a degree of longitude, from about 111.3 km to 55.7 km; the
// date line row must give the short way of 2°, not 358°.
TEST(GeometryGeodesy, HaversineDistances) {
    const DistanceCase cases[] = {
        {"one degree of latitude", 0, 0, 0, -degree, radius * std::numbers::pi / 180},
        {"one degree north to one degree south", 5 * degree, -degree, 5 * degree, degree,
         radius * std::numbers::pi / 90},
        {"a quarter of the equator", -45 * degree, 0, 45 * degree, 0,
         radius * std::numbers::pi / 2},
        {"antipodes on the equator", 0, 0, 180 * degree, 0, radius * std::numbers::pi},
        {"pole to pole", 0, -90 * degree, 0, 90 * degree, radius * std::numbers::pi},
        // Near the antipode asin is ill-conditioned: the sphere's own rounding costs decimetres.
        {"antipodes off the axes", 30 * degree, -40 * degree, -150 * degree, 40 * degree,
         radius * std::numbers::pi, 0.5},
        // 2 asin(cos 60° sin 0.5°) of the sphere: one degree of longitude at 60° north.
        {"one degree of longitude at 60 north", 0, -60 * degree, degree, -60 * degree,
         55659.21555261406},
        {"across the date line", 179 * degree, 0, -179 * degree, 0, radius * std::numbers::pi / 90},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryRecord p = make(geometryKindPoint, geometryTypeWorld, {c.px, c.py});
        GeometryRecord q = make(geometryKindPoint, geometryTypeWorld, {c.qx, c.qy});
        EXPECT_NEAR(geometryCalculateWGS84Distance(&p.header, &q.header), c.metres, c.tolerance);
        // Swapping the points only flips the signs of both half-angle sines, which are squared.
        EXPECT_NEAR(geometryCalculateWGS84Distance(&q.header, &p.header), c.metres, c.tolerance);
    }
}

// Exact equality, with one record as both arguments: no rounding residue may remain, even for a
// longitude with odd low digits.
TEST(GeometryGeodesy, IdenticalPointsAreExactlyZero) {
    for (std::int64_t x : {std::int64_t{0}, 7 * degree + 12345, -180 * degree}) {
        GeometryRecord p = make(geometryKindPoint, geometryTypeWorld, {x, -33 * degree});
        EXPECT_EQ(geometryCalculateWGS84Distance(&p.header, &p.header), 0.0);
    }
}

// Map points hold 64-bit scalars too, and the distance does not look at the type, so the same bits
// give the same metres: one degree of latitude.
TEST(GeometryGeodesy, DistanceReadsAnySixtyFourBitPoint) {
    GeometryRecord p = make(geometryKindPoint, geometryTypeMap, {0, 0});
    GeometryRecord q = make(geometryKindPoint, geometryTypeMap, {0, degree});
    EXPECT_NEAR(geometryCalculateWGS84Distance(&p.header, &q.header), 111319.49079327358, 1e-6);
}

TEST(GeometryGeodesy, DistanceToWorldUnits) {
    const double oneRadian =
        180.0 / std::numbers::pi * static_cast<double>(geometryWorldUnitsPerDegree);
    // One ulp at 1e18 is 128 units.
    EXPECT_NEAR(static_cast<double>(geometryConvertDistanceToDegree(radius)), oneRadian, 256.0);
    // One degree is 2^54 units, where neighbouring doubles lie 4 apart, so 16 allows four steps.
    EXPECT_NEAR(static_cast<double>(geometryConvertDistanceToDegree(111319.49079327358)),
                static_cast<double>(degree), 16.0);
    // A pixel of a 96 dpi screen, as the shell computes its degrees per pixel.
    EXPECT_NEAR(static_cast<double>(geometryConvertDistanceToDegree(25.4 / 96 * 0.001)), 42816487.0,
                1.0);
    EXPECT_EQ(geometryConvertDistanceToDegree(0.0), 0);
    // This length comes to about 0.16 of a unit.
    EXPECT_EQ(geometryConvertDistanceToDegree(1e-12), 0); // truncated, not rounded
    // The cast truncates toward zero, so both signs give the same magnitude; rounding down would
    // make them differ by one whenever a fraction is left.
    EXPECT_EQ(geometryConvertDistanceToDegree(-radius), -geometryConvertDistanceToDegree(radius));
}

TEST(GeometryGeodesy, DistanceToWorldUnitsSaturates) {
    EXPECT_EQ(geometryConvertDistanceToDegree(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(geometryConvertDistanceToDegree(-1e30), std::numeric_limits<std::int64_t>::min());
    // Infinity passes the NaN test and is caught by the comparison with 2^63.
    EXPECT_EQ(geometryConvertDistanceToDegree(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(geometryConvertDistanceToDegree(std::nan("")), 0);
}

// Expected parts are magnitudes; the direction is in sign alone, which is 0 just for the value 0.
// That is why minus one unit still has sign -1 with all its parts 0.
struct SplitCase {
    const char* name;
    std::int64_t value;
    int decimals;
    std::int32_t sign, degrees, minutes, seconds, fraction;
};

// The extremes fix the size of a degree: 2^63 units are exactly 512 degrees of 2^54, and one unit
// less falls to 511 59 59.99. Rows around one degree show that nothing is rounded up, and those
// with -3 and 12 decimals show the limits of the multiplier, 1 and 10^9.
TEST(GeometryGeodesy, SexagesimalSplit) {
    // 153198698324282865 is the smallest world value at or above 8°30'15.25", and
    // 54543595487043 the same for 10.9 seconds; 300239975158033 lies just below one minute.
    const SplitCase cases[] = {
        {"one and a half degrees west", -(degree + degree / 2), 2, -1, 1, 30, 0, 0},
        {"zero", 0, 2, 0, 0, 0, 0, 0},
        {"8 30 15.25 east", 153198698324282865, 2, 1, 8, 30, 15, 25},
        {"10.9 seconds, no decimals", 54543595487043, 0, 1, 0, 0, 10, 0},
        {"10.9 seconds, one decimal", 54543595487043, 1, 1, 0, 0, 10, 9},
        {"10.9 seconds, two decimals", 54543595487043, 2, 1, 0, 0, 10, 90},
        {"just below a minute", 300239975158033, 2, 1, 0, 0, 59, 99},
        {"just below a degree", degree - 1, 2, 1, 0, 59, 59, 99},
        {"one unit", 1, 2, 1, 0, 0, 0, 0},
        {"minus one unit", -1, 2, -1, 0, 0, 0, 0},
        {"180 degrees", 180 * degree, 2, 1, 180, 0, 0, 0},
        {"negative decimals act as none", degree - 1, -3, 1, 0, 59, 59, 0},
        {"four decimals do not overflow", degree - 1, 4, 1, 0, 59, 59, 9999},
        {"more than nine decimals count as nine", degree - 1, 12, 1, 0, 59, 59, 999999999},
        {"most negative value", min64, 2, -1, 512, 0, 0, 0},
        {"most positive value", max64, 2, 1, 511, 59, 59, 99},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects a 7, so an output the call leaves unwritten fails its comparison, also
        // where 0 is expected.
        std::int32_t sign = 7, degrees = 7, minutes = 7, seconds = 7, fraction = 7;
        geometryDecimalToTimeFormat(c.value, c.decimals, &sign, &degrees, &minutes, &seconds,
                                    &fraction);
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(degrees, c.degrees);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(fraction, c.fraction);
    }
}

} // namespace
