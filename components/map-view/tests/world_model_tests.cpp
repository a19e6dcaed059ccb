// The map-to-world model from two samples: resolution, corner, degenerate samples, default.
#include <gtest/gtest.h>

#include "world_model.h"

namespace {

using namespace tavlo;

// Worked by hand: 20000 world units over 200 picture pixels give 100 a pixel, so left is 10000 -
// 100 * 100 = 0 and top is 7000 - 50 * 100 = 2000.
TEST(MapViewWorldModel, twoSamplesGiveResolutionAndCorner) {
    MapModel m;
    ASSERT_TRUE(modelFromSamples({100, 50, 10000, 7000}, {300, 250, 30000, 27000}, &m));
    EXPECT_EQ(m.resolutionX, 100);
    EXPECT_EQ(m.resolutionY, 100);
    EXPECT_EQ(m.left, 0);
    EXPECT_EQ(m.top, 2000);
    const WorldRect r = modelRectangle(m, 640, 480);
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 2000);
    EXPECT_EQ(r.x1, 64000);
    EXPECT_EQ(r.y1, 2000 + 48000);
    std::int64_t px = 0, py = 0;
    // Fractions of a pixel are cut off: 30050 / 100 gives 300, and (27099 - 2000) / 100 gives 250.
    ASSERT_TRUE(pictureOfWorld(m, 30050, 27099, &px, &py));
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, 250);
}

TEST(MapViewWorldModel, resolutionIsTakenAsMagnitude) {
    // North is up: the second sample lies further south (greater y) and further west.
    MapModel m;
    ASSERT_TRUE(modelFromSamples({0, 0, 5000, 1000}, {10, 20, 4000, 3000}, &m));
    EXPECT_EQ(m.resolutionX, 100);
    EXPECT_EQ(m.resolutionY, 100);
}

struct EqualCase {
    SamplePair a, b;
};

class MapViewDegenerateSamples : public ::testing::TestWithParam<EqualCase> {};

// The 77 marks the model beforehand, so the test also holds modelFromSamples to leaving its output
// untouched when it refuses.
TEST_P(MapViewDegenerateSamples, areRefused) {
    MapModel m;
    m.resolutionX = 77;
    EXPECT_FALSE(modelFromSamples(GetParam().a, GetParam().b, &m));
    EXPECT_EQ(m.resolutionX, 77);
}

// Samples sharing a picture column, a picture row, or both: the pixel distance to divide by is
// zero on at least one axis, though the world positions differ.
INSTANTIATE_TEST_SUITE_P(Table, MapViewDegenerateSamples,
                         ::testing::Values(EqualCase{{5, 1, 0, 0}, {5, 9, 10, 10}},
                                           EqualCase{{1, 5, 0, 0}, {9, 5, 10, 10}},
                                           EqualCase{{3, 3, 0, 0}, {3, 3, 10, 10}}));

TEST(MapViewWorldModel, defaultResolutionKeepsTheCorner) {
    const MapModel calibrated{900, 700, -5000, 3000};
    const MapModel d = defaultModel(calibrated, 42);
    EXPECT_EQ(d.resolutionX, 4200000);
    EXPECT_EQ(d.resolutionY, 4200000);
    EXPECT_EQ(d.left, -5000);
    EXPECT_EQ(d.top, 3000);
}

} // namespace
