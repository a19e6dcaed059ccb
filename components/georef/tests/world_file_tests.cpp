// World files: the pixel-centre convention, the candidates beside a picture, and every fault
// refused with its line.
#include <gtest/gtest.h>

#include "georef/world_file.h"

namespace {

// Feeds short texts straight to georef::readWorldFile and picture paths to worldFileCandidates,
// with no files on disk. Good texts are checked through the affine model they yield, including
// Windows line endings and a blank line at the end. Bad ones run through one parameterised test
// that checks the file name, the line and a piece of the message.
TEST(WorldFile, centreOfTheFirstPixelBecomesItsCorner) {
    georef::Affine m;
    georef::Problem problem;
    ASSERT_TRUE(georef::readWorldFile("0.5\n0\n0\n-0.25\n-179.75\n89.875\n", "a.pgw", &m, &problem))
        << problem.text();
    double x, y;
    // The half-pixel shift gives -179.75 - 0.25 = -180 and 89.875 + 0.125 = 90. From there 720
    // pixels of 0.5 and 0.25 degrees span 360 and 180.
    m.apply(0, 0, &x, &y);
    EXPECT_DOUBLE_EQ(x, -180);
    EXPECT_DOUBLE_EQ(y, 90);
    m.apply(720, 720, &x, &y);
    EXPECT_DOUBLE_EQ(x, 180);
    EXPECT_DOUBLE_EQ(y, -90);
    // The rotation terms: line 2 is y per column, line 3 x per row.
    ASSERT_TRUE(
        georef::readWorldFile("1\r\n0.5\r\n0.25\r\n-1\r\n10\r\n20\r\n\r\n", "b.wld", &m, &problem));
    EXPECT_DOUBLE_EQ(m.b, 0.25); // x per row
    EXPECT_DOUBLE_EQ(m.d, 0.5);  // y per column
}

// The message is a fragment to be found in the real one, so wording around it may change. The name
// becomes part of the test's name, where GoogleTest takes only letters and digits.
struct Bad {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

class WorldFileRefuses : public testing::TestWithParam<Bad> {};

TEST_P(WorldFileRefuses, namingTheLine) {
    georef::Affine m;
    georef::Problem problem;
    EXPECT_FALSE(georef::readWorldFile(GetParam().text, "x.jgw", &m, &problem));
    EXPECT_EQ(problem.file, "x.jgw");
    EXPECT_EQ(problem.line, GetParam().line);
    EXPECT_NE(problem.message.find(GetParam().message), std::string::npos) << problem.text();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WorldFileRefuses,
    testing::Values(Bad{"empty", "", 1, "the file has 0"},
                    Bad{"cutShort", "1\n0\n0\n-1\n10\n", 6, "the file has 5"},
                    Bad{"decimalComma", "0,01\n0\n0\n-1\n10\n20\n", 1, "is not a number"},
                    Bad{"twoNumbersOnALine", "1 0\n0\n-1\n10\n20\n", 1, "is not a number"},
                    Bad{"notFinite", "1\n0\n0\n-1\ninf\n20\n", 5, "is not a number"},
                    Bad{"seventh", "1\n0\n0\n-1\n10\n20\n5\n", 7, "more than six"},
                    Bad{"zeroPixel", "0\n0\n0\n-1\n10\n20\n", 1, "pixel size is zero"},
                    Bad{"folded", "1\n1\n1\n1\n10\n20\n", 2, "fold the picture"}),
    [](const auto& info) { return info.param.name; });

TEST(WorldFile, candidatesReplaceTheExtensionInBothCases) {
    const std::vector<std::string> names = georef::worldFileCandidates("/maps/a.b/sea.JPG");
    EXPECT_EQ(names.front(), "/maps/a.b/sea.wld");
    EXPECT_NE(std::find(names.begin(), names.end(), "/maps/a.b/sea.JGW"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "/maps/a.b/sea.pngw"), names.end());
    // The dot in the folder "a.b" is not an extension, so the new one is appended to the whole
    // path.
    EXPECT_EQ(georef::worldFileCandidates("/maps/a.b/sea").front(), "/maps/a.b/sea.wld");
}

} // namespace
