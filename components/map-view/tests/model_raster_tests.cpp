// Pictures drawn through a fitted model: exact at the sampling grid's points, within a pixel
// between them, nothing drawn outside the picture, a part redrawn alike with the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "georef/picture_model.h"
#include "map_raster.h"

namespace {

using namespace tavlo;

constexpr std::uint32_t untouched = 0xDEADBEEFu;
constexpr int side = 256;
constexpr double unit = georef::worldUnitsPerDegree;

// Every pixel names itself: x in the low byte, y in the next.
std::vector<std::uint32_t> namedPicture() {
    std::vector<std::uint32_t> p(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) p[y * side + x] = static_cast<std::uint32_t>(x | y << 8);
    return p;
}

std::int64_t units(double degrees) { return std::llround(degrees * unit); }

struct ModelCase {
    const char* name;
    const char* projection;
    double turn; // degrees, about the picture's top-left corner
};

class ThroughModel : public testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        // The picture spans 0°E to 10°E and 60°N to 40°N at its corners, turned as asked.
        const double t = GetParam().turn * M_PI / 180;
        std::vector<georef::WorldSample> samples;
        for (auto [u, v] : {std::pair{0, 0}, {side, 0}, {0, side}, {side, side}}) {
            const double east = 10.0 * u / side, south = 20.0 * v / side;
            const double x = east * std::cos(t) - south * std::sin(t);
            const double y = east * std::sin(t) + south * std::cos(t);
            samples.push_back(
                {static_cast<double>(u), static_cast<double>(v), units(x), units(-60 + y)});
        }
        std::string message;
        model = georef::PictureModel::make(samples, GetParam().projection, &message);
        ASSERT_NE(model, nullptr) << message;
        // 0.05° a display pixel: about a picture pixel; the origin off the grid's steps.
        frame = ViewFrame{-7, units(-61) / units(0.05), units(0.05)};
    }
    std::unique_ptr<georef::PictureModel> model;
    std::vector<std::uint32_t> picture = namedPicture();
    ViewFrame frame;
};

TEST_P(ThroughModel, exactAtGridPointsWithinAPixelBetween) {
    std::vector<std::uint32_t> target(300 * 500, untouched);
    PixelPlane t{target.data(), 300, 300, 500};
    ASSERT_TRUE(composeThroughModel(t, ScreenRect{0, 0, 299, 499},
                                    PixelPlane{picture.data(), side, side, side}, *model, frame));
    int atGrid = 0, between = 0, outside = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 300; ++x) {
            double u = 0, v = 0;
            ASSERT_TRUE(model->pictureOfWorld(static_cast<double>((x + frame.originX) * frame.zoom),
                                              static_cast<double>((y + frame.originY) * frame.zoom),
                                              &u, &v));
            const std::uint32_t got = target[y * 300 + x];
            const bool inside = u >= 0 && v >= 0 && u < side && v < side;
            // Positions a hair from a pixel's edge may fall either side of it.
            const bool nearEdge =
                std::fabs(u - std::round(u)) < 1e-6 || std::fabs(v - std::round(v)) < 1e-6;
            if (!inside) {
                // Beyond a pixel of the edge nothing is drawn.
                if (u < -1 || v < -1 || u > side + 1 || v > side + 1) {
                    EXPECT_EQ(got, untouched) << x << "," << y;
                    ++outside;
                }
                continue;
            }
            const bool gridPoint = (x + frame.originX) % modelGridStep == 0 &&
                                   (y + frame.originY) % modelGridStep == 0;
            if (gridPoint && !nearEdge) {
                EXPECT_EQ(
                    got, static_cast<std::uint32_t>(static_cast<int>(u) | static_cast<int>(v) << 8))
                    << x << "," << y;
                ++atGrid;
            } else if (got != untouched) {
                EXPECT_LE(std::fabs(static_cast<double>(got & 0xFF) - std::floor(u)), 1)
                    << x << "," << y;
                EXPECT_LE(std::fabs(static_cast<double>(got >> 8) - std::floor(v)), 1)
                    << x << "," << y;
                ++between;
            }
        }
    }
    EXPECT_GT(atGrid, 100);
    EXPECT_GT(between, 10000);
    EXPECT_GT(outside, 1000);
}

TEST_P(ThroughModel, aPartRedrawnMatchesTheWhole) {
    const PixelPlane source{picture.data(), side, side, side};
    std::vector<std::uint32_t> whole(300 * 500, untouched), part(300 * 500, untouched);
    PixelPlane w{whole.data(), 300, 300, 500}, p{part.data(), 300, 300, 500};
    ASSERT_TRUE(composeThroughModel(w, ScreenRect{0, 0, 299, 499}, source, *model, frame));
    ASSERT_TRUE(composeThroughModel(p, ScreenRect{37, 101, 211, 333}, source, *model, frame));
    for (int y = 101; y <= 333; ++y)
        for (int x = 37; x <= 211; ++x)
            ASSERT_EQ(part[y * 300 + x], whole[y * 300 + x]) << x << "," << y;
    EXPECT_EQ(part[0], untouched);
}

// A surface of two pixels a side to a display pixel is sampled at its own pixels: the same as
// a surface of one at half the zoom and twice the origin, grid and all.
TEST_P(ThroughModel, aTargetOfTwoPixelsADisplayPixelIsSampledAtEach) {
    const PixelPlane source{picture.data(), side, side, side};
    std::vector<std::uint32_t> twice(300 * 500, untouched), once(300 * 500, untouched);
    PixelPlane t{twice.data(), 300, 300, 500, 2}, o{once.data(), 300, 300, 500};
    const ViewFrame display{frame.originX, frame.originY, frame.zoom & ~std::int64_t{1}};
    ASSERT_TRUE(composeThroughModel(t, ScreenRect{0, 0, 149, 249}, source, *model, display));
    ASSERT_TRUE(
        composeThroughModel(o, ScreenRect{0, 0, 299, 499}, source, *model,
                            ViewFrame{2 * display.originX, 2 * display.originY, display.zoom / 2}));
    EXPECT_EQ(twice, once);
    int drawn = 0;
    for (const std::uint32_t p : twice) drawn += p != untouched ? 1 : 0;
    EXPECT_GT(drawn, 10000);
}

INSTANTIATE_TEST_SUITE_P(Models, ThroughModel,
                         testing::Values(ModelCase{"mercator", "+proj=merc +datum=WGS84", 0},
                                         ModelCase{"turned", "", 10},
                                         ModelCase{"turnedTransverseMercator",
                                                   "+proj=utm +zone=32 +datum=WGS84", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
