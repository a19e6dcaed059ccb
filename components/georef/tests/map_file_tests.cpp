// ".map" calibration files: points, corners, projections, and faults refused with their line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "georef/map_file.h"

namespace {

std::string fixture() {
    std::ifstream in(ORVIK_SOURCE_DIR "/tests/data/maps/map-files/srtm-tile.map", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with one line (1-based) replaced.
std::string replaceLine(std::string text, int number, const std::string& line) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end - start, line);
}

std::string withLine(int number, const std::string& line) {
    return replaceLine(fixture(), number, line);
}

TEST(MapFile, pointsAsWrittenWithTheirHemispheres) {
    georef::MapFile map;
    georef::Problem problem;
    ASSERT_TRUE(georef::readMapFile(fixture(), "t.map", &map, &problem)) << problem.text();
    EXPECT_EQ(georef::pictureFileName(map.pictureName), "srtm_level0_000000_000001.jpg");
    EXPECT_TRUE(map.calibration.projection.empty());
    ASSERT_EQ(map.calibration.ties.size(), 5u); // the sixth point is unused
    const georef::Tie& t = map.calibration.ties[4];
    // The values fit a scale of 180° over 675 pixels from 0°E, 90°N: 225 pixels give 60°E, and 450
    // give 90 - 120 = -30.
    EXPECT_EQ(t.pictureX, 225);
    EXPECT_EQ(t.pictureY, 450);
    EXPECT_DOUBLE_EQ(t.latitude, -30);
    EXPECT_DOUBLE_EQ(t.longitude, 60);
}

TEST(MapFile, minutesAndWesternSouthernHemispheres) {
    georef::MapFile map;
    georef::Problem problem;
    const std::string text = withLine(
        10, "Point01,xy,   10,   20,in, deg,  12, 30.5000,S,   5, 15.0000,W, grid,   ,  ,  ,N");
    ASSERT_TRUE(georef::readMapFile(text, "t.map", &map, &problem)) << problem.text();
    // The sign applies to degrees and minutes together: 12°30.5'S is -12.508, where negating the
    // degrees alone would give -11.492.
    EXPECT_DOUBLE_EQ(map.calibration.ties[0].latitude, -(12 + 30.5 / 60));
    EXPECT_DOUBLE_EQ(map.calibration.ties[0].longitude, -5.25);
}

TEST(MapFile, cornersStandInWhenFewerThanTwoPoints) {
    std::string text = fixture();
    // Blanks the five points in use, Point01 to Point05. With their fields empty they count as
    // unused, which leaves the corner lines as the only positions.
    for (int line = 10; line <= 14; ++line)
        text = replaceLine(
            text, line,
            "Point0" + std::to_string(line - 9) + ",xy, , ,in, deg, , ,N, , ,E, grid, , , ,N");
    georef::MapFile map;
    georef::Problem problem;
    ASSERT_TRUE(georef::readMapFile(text, "t.map", &map, &problem)) << problem.text();
    ASSERT_EQ(map.calibration.ties.size(), 4u);
    EXPECT_EQ(map.calibration.ties[2].pictureX, 675);
    EXPECT_DOUBLE_EQ(map.calibration.ties[2].latitude, -90);
}

struct Projected {
    const char* name;
    int line;
    std::string text;
    const char* projection;
};

class MapFileProjection : public testing::TestWithParam<Projected> {};

TEST_P(MapFileProjection, becomesAProjText) {
    std::string text = withLine(9, "Map Projection," + std::string(GetParam().name) +
                                       ",PolyCal,No,AutoCalOnly,No,BSBUseWPX,No");
    // Found by its words, since only the start of this line is fixed.
    std::size_t at = text.find("Projection Setup");
    text.replace(at, text.find('\n', at) - at, GetParam().text);
    // UTM has an empty setup line, so its zone and hemisphere must come from a point's grid
    // fields: 33 and S give "+zone=33 +south".
    if (GetParam().line != 0)
        text = replaceLine(text, 10, "Point01,xy, 0, 0,in, deg, 50, 0,S, 0, 0,E, grid, 33, , ,S");
    georef::MapFile map;
    georef::Problem problem;
    ASSERT_TRUE(georef::readMapFile(text, "t.map", &map, &problem)) << problem.text();
    EXPECT_EQ(map.calibration.projection, GetParam().projection);
}

// Empty Mercator fields become zeros and a scale of 1. Lambert's setup has the offsets before the
// two parallels, while the expected text has them after. The cases are named by index because the
// projection names hold spaces and brackets, which test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MapFileProjection,
    testing::Values(
        Projected{"Mercator", 0, "Projection Setup,,,,,,,,,,",
                  "+proj=merc +lon_0=0 +k_0=1 +x_0=0 +y_0=0 +datum=WGS84"},
        Projected{"Transverse Mercator", 0, "Projection Setup, 0, 9, 0.9996, 500000, 0,,,,,",
                  "+proj=tmerc +lat_0=0 +lon_0=9 +k_0=0.9996 +x_0=500000 +y_0=0 +datum=WGS84"},
        Projected{"(UTM) Universal Transverse Mercator", 1, "Projection Setup,,,,,,,,,,",
                  "+proj=utm +zone=33 +south +datum=WGS84"},
        Projected{"Lambert Conformal Conic", 0,
                  "Projection Setup, 46.5, 3, , 700000, 6600000, 44, 49,,,",
                  "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=44 +lat_2=49 +x_0=700000 +y_0=6600000 "
                  "+datum=WGS84"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The line is both the one replaced and the one the problem must name.
struct Bad {
    const char* name;
    int line;
    const char* replacement;
    const char* message;
};

class MapFileRefuses : public testing::TestWithParam<Bad> {};

TEST_P(MapFileRefuses, namingTheLine) {
    georef::MapFile map;
    georef::Problem problem;
    EXPECT_FALSE(georef::readMapFile(withLine(GetParam().line, GetParam().replacement), "t.map",
                                     &map, &problem));
    EXPECT_EQ(problem.file, "t.map");
    EXPECT_EQ(problem.line, GetParam().line) << problem.text();
    EXPECT_NE(problem.message.find(GetParam().message), std::string::npos) << problem.text();
}

// "67a" must be refused as a whole, not read as 67. The corner case is refused although the
// fixture has enough points without its corners, so corner lines are checked even when they are
// not needed.
INSTANTIATE_TEST_SUITE_P(
    Faults, MapFileRefuses,
    testing::Values(
        Bad{"header", 1, "GIF89a", "not a calibration file"},
        Bad{"datum", 5, "European 1950,European 1950,0,0,European 1950", "datum"},
        Bad{"projection", 9, "Map Projection,Polyconic (American),PolyCal,No", "not supported"},
        Bad{"pixel", 11, "Point02,xy,  67a,    0,in, deg,  90,  0,N, 180, 0,E, grid, , , ,N",
            "the pixel x"},
        Bad{"minutes", 11, "Point02,xy,  675,    0,in, deg,  90,  61,N, 180, 0,E, grid, , , ,N",
            "minutes below 60"},
        Bad{"hemisphere", 11, "Point02,xy,  675,    0,in, deg,  90,  0,E, 180, 0,E, grid, , , ,N",
            "hemisphere"},
        Bad{"beyondThePole", 11, "Point02,xy, 675, 0,in, deg,  91,  0,N, 180, 0,E, grid, , , ,N",
            "beyond"},
        Bad{"gridOnly", 11, "Point02,xy, 675, 0,in, deg, , ,N, , ,E, grid, 33, 500000, 0,N",
            "grid-only"},
        Bad{"corner", 26, "MMPLL,1,   0.000000,  95.000000", "beyond"}),
    [](const auto& info) { return info.param.name; });

TEST(MapFile, moreThanThirtyPointsAreRefused) {
    std::string text = fixture();
    std::string points;
    for (int i = 7; i <= 31; ++i)
        points += "Point" + std::to_string(i) + ",xy, " + std::to_string(i) +
                  ", 7,in, deg, 10, 0,N, 10, 0,E, grid, , , ,N\r\n";
    text.insert(text.find("Projection Setup"), points);
    georef::MapFile map;
    georef::Problem problem;
    EXPECT_FALSE(georef::readMapFile(text, "t.map", &map, &problem));
    EXPECT_EQ(problem.line, 40);
    EXPECT_NE(problem.message.find("more than 30"), std::string::npos);
}

} // namespace
