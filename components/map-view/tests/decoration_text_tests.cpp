// Ruler distances by magnitude, and coordinate labels with their hemispheres.
#include <gtest/gtest.h>

#include "decoration_text.h"
#include "kalmo/geometry.h"

namespace {

struct DistanceCase {
    double metres;
    const char* text;
};

class MapViewDistanceText : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(MapViewDistanceText, picksTheUnitByMagnitude) {
    EXPECT_EQ(tavlo::distanceText(GetParam().metres), GetParam().text);
}

// Each unit starts exactly at its own size: 1000 gives 1.0km, 1 gives 1.0m and 0.01 gives 1.0cm,
// while 999.9 still reads in metres. Zero ends up in the smallest unit as 0.0mm.
INSTANTIATE_TEST_SUITE_P(Table, MapViewDistanceText,
                         ::testing::Values(DistanceCase{999.9, "999.9m"},
                                           DistanceCase{1500, "1.5km"}, DistanceCase{0.5, "50.0cm"},
                                           DistanceCase{0.005, "5.0mm"},
                                           DistanceCase{1000, "1.0km"}, DistanceCase{1, "1.0m"},
                                           DistanceCase{0.01, "1.0cm"}, DistanceCase{0, "0.0mm"},
                                           DistanceCase{20037508.3, "20037.5km"}));

constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

struct LabelCase {
    // World units, not degrees: x is the longitude with east positive, y the latitude with south
    // positive.
    std::int64_t x, y;
    const char16_t* text;
};

class MapViewCoordinateLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MapViewCoordinateLabel, namesHemispheresWithSouthPositive) {
    EXPECT_EQ(tavlo::coordinateLabel(GetParam().x, GetParam().y), GetParam().text);
}

// Longitude degrees are padded to three digits and latitude degrees to two. Zero belongs to no
// hemisphere, so a space takes the place of the letter. In the third case degree * 59 / 60 may
// lose a fraction to integer division; the added unit lifts the value past 59 minutes, which
// truncation could otherwise show as 58.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewCoordinateLabel,
    ::testing::Values(LabelCase{8 * degree + degree / 2, 47 * degree + degree / 4,
                                u"E008\u00B030'\r\n S47\u00B015'"},
                      LabelCase{-(8 * degree + degree / 2), -(47 * degree + degree / 4),
                                u"W008\u00B030'\r\n N47\u00B015'"},
                      LabelCase{-(179 * degree + degree * 59 / 60 + 1), 5 * degree,
                                u"W179\u00B059'\r\n S05\u00B000'"},
                      LabelCase{0, 0, u" 000\u00B000'\r\n  00\u00B000'"}));

struct FineLabelCase {
    std::int64_t x, y;
    const char16_t* text;
};

// A degree has 60 minutes of 1000 thousandths each, hence 60000; milliMinute * 30123 stands for
// 30.123 minutes. Integer division rounds the unit down, so its multiples can fall slightly short
// of the exact angle.
constexpr std::int64_t milliMinute = degree / 60000;

class MapViewFineCoordinateLabel : public ::testing::TestWithParam<FineLabelCase> {};

TEST_P(MapViewFineCoordinateLabel, showsThousandthsOfAMinute) {
    EXPECT_EQ(tavlo::coordinateLabel(GetParam().x, GetParam().y, true), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapViewFineCoordinateLabel,
    ::testing::Values(
        // Half a thousandth of a minute more than shown: truncated, not rounded.
        FineLabelCase{8 * degree + milliMinute * 30123 + milliMinute / 2,
                      47 * degree + milliMinute * 15000 + milliMinute / 2,
                      u"E008\u00B030.123'\r\n S47\u00B015.000'"},
        FineLabelCase{-(179 * degree + milliMinute * 59999 + milliMinute / 2), -(90 * degree),
                      u"W179\u00B059.999'\r\n N90\u00B000.000'"},
        FineLabelCase{0, 0, u" 000\u00B000.000'\r\n  00\u00B000.000'"}));

} // namespace
