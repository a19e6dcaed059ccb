// Finding the calibration beside a picture: which file wins, ".map" files that name the
// picture, and refusals that name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "georef/sidecar.h"
#include "removed_at_exit.h"

namespace {

namespace fs = std::filesystem;
// Runs georef::findCalibration against a folder made anew for the test. A test places world files
// or ".map" files there through put and copy, then asks through find about a picture by path and
// size. The pictures themselves are not created, so the size passed in stands for the real one.
// The result lands in the fixture's calibration or problem, which the next find in the same test
// is given again, so the checks must follow the call they belong to.
const std::string data = ORVIK_SOURCE_DIR "/tests/data/maps/";

class Sidecar : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a path
        // built on an empty folder name.
        folder = orvik_test::folderRemovedAtExit("georef-sidecar");
        ASSERT_FALSE(folder.empty());
    }
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        // Binary mode keeps "\r\n" as written on any platform. The unnamed stream closes at the
        // end of the statement, so the file is complete before find looks for it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void copy(const std::string& from, const std::string& name) {
        // Without an overwrite option copy_file throws when the target exists, so a test must use
        // a new name for each copy.
        fs::copy_file(data + from, folder + "/" + name);
    }
    georef::Found find(const std::string& picture, double w, double h) {
        return georef::findCalibration(folder + "/" + picture, w, h, &calibration, &problem);
    }
    std::string folder;
    georef::Calibration calibration;
    georef::Problem problem;
};

TEST_F(Sidecar, worldFilesOfTheSharedPicturesGiveTheirEdges) {
    struct Case {
        const char* world;
        const char* picture;
        double w, h, west, north, east, south;
    };
    for (const Case& c :
         {Case{"small_world.pgw", "small_world.png", 400, 200, -180, 90, 180, -90},
          Case{"srtm_level0_000000_000001.jgw", "tile.jpg", 675, 675, 0, 90, 180, -90},
          Case{"Miriam.A2012270.2050.2km.jgw", "miriam.jpg", 750, 975, -120.6766, 30.7669,
               -106.321045231, 13.230148451125}}) {
        // The copy takes the picture's base name and the world file's own extension: "tile.jpg"
        // with the ".jgw" file gives "tile.jgw". The search runs from the right because a name
        // such as "Miriam.A2012270.2050.2km.jgw" has several dots.
        const std::string base =
            std::string(c.picture).substr(0, std::string(c.picture).rfind('.'));
        const std::string ext = std::string(c.world).substr(std::string(c.world).rfind('.'));
        copy(c.world, base + ext);
        ASSERT_EQ(find(c.picture, c.w, c.h), georef::Found::calibration) << problem.text();
        // North up: the two corners, as a two-point calibration has them.
        ASSERT_EQ(calibration.ties.size(), 2u);
        const georef::Tie& nw = calibration.ties[0];
        const georef::Tie& se = calibration.ties[1];
        EXPECT_EQ(nw.pictureX, 0);
        EXPECT_EQ(se.pictureX, c.w);
        EXPECT_EQ(se.pictureY, c.h);
        // Within a hundredth of a pixel of the stated edges.
        const double tolerance = 0.01 * (c.east - c.west) / c.w;
        // The tolerance is in degrees: for small_world it is 0.01 * 360 / 400 = 0.009. The same
        // value, taken from the width, serves latitude too.
        EXPECT_NEAR(nw.longitude, c.west, tolerance) << c.world;
        EXPECT_NEAR(nw.latitude, c.north, tolerance) << c.world;
        EXPECT_NEAR(se.longitude, c.east, tolerance) << c.world;
        EXPECT_NEAR(se.latitude, c.south, tolerance) << c.world;
    }
}

TEST_F(Sidecar, refusedWorldFilesNameTheFileAndLine) {
    copy("test.wld", "canada.wld");
    EXPECT_EQ(find("canada.png", 400, 400), georef::Found::problem);
    EXPECT_EQ(problem.file, folder + "/canada.wld");
    EXPECT_EQ(problem.line, 2); // "-0,01"
    // Half a pixel is not enough to excuse a picture that reaches past the antimeridian.
    std::ofstream(folder + "/far.wld") << "0.703125\n0\n0\n-0.703125\n-181\n90\n";
    EXPECT_EQ(find("far.png", 512, 256), georef::Found::problem);
    EXPECT_EQ(problem.file, folder + "/far.wld");
    EXPECT_EQ(problem.line, 5);
    EXPECT_NE(problem.text().find("beyond 180° longitude"), std::string::npos) << problem.text();
}

TEST_F(Sidecar, aWorldPictureWhoseFileGivesItsOuterCornerLiesExactlyOnTheWorld) {
    // Shipped with the outer corner (-180, 90) where the first pixel's centre belongs.
    copy("land_shallow_topo_2048.wld", "topo.wld");
    ASSERT_EQ(find("topo.png", 512, 256), georef::Found::calibration) << problem.text();
    ASSERT_EQ(calibration.ties.size(), 2u);
    // Taken strictly as a pixel centre, -180 would put the left edge half a pixel beyond the
    // antimeridian. The edges must come out exactly on the world instead, hence the comparison
    // without a tolerance of its own.
    EXPECT_DOUBLE_EQ(calibration.ties[0].longitude, -180);
    EXPECT_DOUBLE_EQ(calibration.ties[0].latitude, 90);
    EXPECT_DOUBLE_EQ(calibration.ties[1].longitude, 180);
    EXPECT_DOUBLE_EQ(calibration.ties[1].latitude, -90);
}

TEST_F(Sidecar, mapFileNamingThePictureIsFoundAndAWorldFileComesFirst) {
    copy("map-files/srtm-tile.map", "eastern.map");
    // "eastern.map" shares no base name with the picture, so only the picture line inside it can
    // make the match.
    EXPECT_EQ(find("srtm_level0_000000_000001.jpg", 675, 675), georef::Found::calibration)
        << problem.text();
    EXPECT_EQ(calibration.ties.size(), 5u);
    // The picture's name is matched without regard to case.
    EXPECT_EQ(find("SRTM_LEVEL0_000000_000001.JPG", 675, 675), georef::Found::calibration);
    // A map file that names another picture must not be used for this one.
    EXPECT_EQ(find("other.jpg", 675, 675), georef::Found::nothing);
    // The same base name needs no picture line.
    copy("map-files/srtm-tile.map", "other.map");
    EXPECT_EQ(find("other.jpg", 675, 675), georef::Found::calibration);
    // Rotated by its world file: all four corners.
    put("other.jgw", "1\n0.5\n0\n-1\n10\n20\n");
    EXPECT_EQ(find("other.jpg", 10, 10), georef::Found::calibration);
    // Four ties instead of the map file's five show that the world file won, although "other.map"
    // still lies beside it. The corner is 10 - 0.5 = 9.5 across and 20 - 0.25 + 0.5 = 20.25 up;
    // ten columns at 0.5 each add 5 at the top right.
    ASSERT_EQ(calibration.ties.size(), 4u);
    EXPECT_DOUBLE_EQ(calibration.ties[0].longitude, 9.5);
    EXPECT_DOUBLE_EQ(calibration.ties[1].latitude, 20.25 + 5);
}

TEST_F(Sidecar, badMapFileOfThePictureIsReportedAndAHugeOneIsNotRead) {
    // The text ends before any projection line, and the message has to name that missing part.
    put("sea.map", "Map Data File Version 2.2\r\nsea\r\nsea.jpg\r\n1 ,Map Code,\r\nWGS 84\r\n");
    EXPECT_EQ(find("sea.jpg", 100, 100), georef::Found::problem);
    EXPECT_EQ(problem.file, folder + "/sea.map");
    EXPECT_NE(problem.message.find("Map Projection"), std::string::npos) << problem.text();
    // 2 << 20 is 2,097,152 bytes, all on one line. The message must speak of the size, not of a
    // bad number.
    put("big.wld", std::string(2 << 20, '1'));
    EXPECT_EQ(find("big.png", 100, 100), georef::Found::problem);
    EXPECT_NE(problem.message.find("too large"), std::string::npos);
}

} // namespace
