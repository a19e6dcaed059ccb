// Pictures drawn through a fitted model: exact at the sampling grid's points, within a pixel
// between them, nothing drawn outside the picture, a part redrawn alike with the whole, and
// within a device pixel of the model at every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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

// A background given is what filling the destination before drawing would leave, also when
// the frame comes again from what was kept, and nothing beyond the destination is touched.
TEST_P(ThroughModel, aBackgroundFillsWhatThePictureLeaves) {
    const PixelPlane source{picture.data(), side, side, side};
    const std::uint32_t white = 0xFFFFFFFFu;
    const ScreenRect part{13, 21, 287, 470};
    std::vector<std::uint32_t> filled(300 * 500, untouched);
    for (int y = part.y0; y <= part.y1; ++y)
        for (int x = part.x0; x <= part.x1; ++x) filled[y * 300 + x] = white;
    PixelPlane f{filled.data(), 300, 300, 500};
    ASSERT_TRUE(composeThroughModel(f, part, source, *model, frame));
    ModelGridCache cache;
    ModelFrameCopy kept;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::uint32_t> given(300 * 500, untouched);
        PixelPlane g{given.data(), 300, 300, 500};
        ASSERT_TRUE(
            composeThroughModel(g, part, source, *model, frame, &cache, &kept, 1, 0, &white));
        EXPECT_EQ(given, filled) << "round " << round;
    }
    int left = 0;
    for (const std::uint32_t p : filled) left += p == white ? 1 : 0;
    EXPECT_GT(left, 1000);
}

INSTANTIATE_TEST_SUITE_P(Models, ThroughModel,
                         testing::Values(ModelCase{"mercator", "+proj=merc +datum=WGS84", 0},
                                         ModelCase{"turned", "", 10},
                                         ModelCase{"turnedTransverseMercator",
                                                   "+proj=utm +zone=32 +datum=WGS84", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drawing against a straightforward evaluation of the model at every device pixel, over
// zooms, turns and projections, on surfaces of one and two device pixels a display pixel and
// from a reduced picture: every pixel drawn shows what the model puts under it or under a
// device pixel beside it, every pixel well inside the picture is drawn, nothing well outside
// it is. The frame drawn again at the same place comes out the same.
struct SamplingCase {
    const char* name;
    const char* projection;
    double turn;          // degrees
    double picturePixels; // map pixels a side per display pixel
    int ratio;            // device pixels a side per display pixel
    int denominator;      // map pixels a side per picture pixel
};

class AgainstEachPixel : public testing::TestWithParam<SamplingCase> {};

TEST_P(AgainstEachPixel, withinADevicePixelOfTheModel) {
    const SamplingCase& c = GetParam();
    const int mapSide = side * c.denominator;
    // The map spans 4° of longitude and of latitude from 50°N southwards, turned about its
    // top-left corner.
    const double t = c.turn * M_PI / 180;
    std::vector<georef::WorldSample> samples;
    for (auto [u, v] : {std::pair{0, 0}, {mapSide, 0}, {0, mapSide}, {mapSide, mapSide}}) {
        const double east = 4.0 * u / mapSide, south = 4.0 * v / mapSide;
        samples.push_back({static_cast<double>(u), static_cast<double>(v),
                           units(6 + east * std::cos(t) - south * std::sin(t)),
                           units(-50 + east * std::sin(t) + south * std::cos(t))});
    }
    std::string message;
    const auto model = georef::PictureModel::make(samples, c.projection, &message);
    ASSERT_NE(model, nullptr) << message;

    // The view's centre on the map's centre, its origin off the grid's and the blocks' steps.
    const std::int64_t zoom = units(4.0 / mapSide * c.picturePixels) / c.ratio * c.ratio;
    const int view = 240, device = view * c.ratio;
    double centreX = 0, centreY = 0;
    ASSERT_TRUE(model->worldOfPicture(mapSide / 2.0, mapSide / 2.0, &centreX, &centreY));
    const ViewFrame frame{std::llround(centreX) / zoom - view / 2 + 3,
                          std::llround(centreY) / zoom - view / 2 - 5, zoom};
    std::vector<std::uint32_t> picture = namedPicture();
    const PixelPlane source{picture.data(), side, side, side};
    std::vector<std::uint32_t> drawn(device * device, untouched);
    PixelPlane target{drawn.data(), device, device, device, c.ratio};
    ModelGridCache cache;
    ModelFrameCopy kept;
    ASSERT_TRUE(composeThroughModel(target, ScreenRect{0, 0, view - 1, view - 1}, source, *model,
                                    frame, &cache, &kept, c.denominator));

    // The model at every device pixel and one around, in picture pixels.
    const int around = device + 2;
    std::vector<double> exactU(around * around), exactV(around * around);
    std::vector<double> xs(around), ys(around);
    for (int y = 0; y < around; ++y) {
        for (int x = 0; x < around; ++x) {
            xs[x] = static_cast<double>((x - 1 + frame.originX * c.ratio) * zoom) / c.ratio;
            ys[x] = static_cast<double>((y - 1 + frame.originY * c.ratio) * zoom) / c.ratio;
        }
        model->picturesOfWorld(xs.data(), ys.data(), around);
        for (int x = 0; x < around; ++x) {
            exactU[y * around + x] = xs[x] / c.denominator;
            exactV[y * around + x] = ys[x] / c.denominator;
        }
    }
    const auto onPicture = [&](double u, double v) {
        return u >= 0 && v >= 0 && u < side && v < side;
    };
    // The picture pixel the model shows at (x + ox, y + oy), between device pixels bilinearly.
    const auto modelAt = [&](int x, int y, double ox, double oy, double* u, double* v) {
        const int cx = ox < 0 ? x : x + 1, cy = oy < 0 ? y : y + 1; // the cell's top left
        const double fx = ox < 0 ? 1 + ox : ox, fy = oy < 0 ? 1 + oy : oy;
        const auto at = [&](const std::vector<double>& e, int i, int j) {
            return e[(cy + j) * around + cx + i];
        };
        for (const auto& [e, out] : {std::pair{&exactU, u}, {&exactV, v}}) {
            const double top = at(*e, 0, 0) + (at(*e, 1, 0) - at(*e, 0, 0)) * fx;
            const double bottom = at(*e, 0, 1) + (at(*e, 1, 1) - at(*e, 0, 1)) * fx;
            *out = top + (bottom - top) * fy;
        }
    };
    int shown = 0;
    for (int y = 0; y < device; ++y) {
        for (int x = 0; x < device; ++x) {
            const std::uint32_t got = drawn[y * device + x];
            // Whether the model shows the drawn pixel, and the picture, within a device pixel
            // of this one (on a lattice of quarter pixels).
            bool near = false, allOn = true, anyOn = false;
            for (double oy = -1; oy <= 1; oy += 0.25) {
                for (double ox = -1; ox <= 1; ox += 0.25) {
                    double u = 0, v = 0;
                    modelAt(x, y, ox, oy, &u, &v);
                    const bool on = onPicture(u, v);
                    allOn = allOn && on;
                    anyOn = anyOn || on;
                    near = near || (on && got == static_cast<std::uint32_t>(
                                                     static_cast<int>(std::floor(u)) |
                                                     static_cast<int>(std::floor(v)) << 8));
                }
            }
            if (got == untouched) {
                ASSERT_FALSE(allOn) << c.name << " " << x << "," << y;
                continue;
            }
            ++shown;
            ASSERT_TRUE(anyOn) << c.name << " " << x << "," << y;
            ASSERT_TRUE(near) << c.name << " " << x << "," << y << " shows " << (got & 0xFF) << ","
                              << (got >> 8) << ", the model " << exactU[(y + 1) * around + x + 1]
                              << "," << exactV[(y + 1) * around + x + 1];
        }
    }
    EXPECT_GT(shown, device * device / 10) << c.name;

    std::vector<std::uint32_t> again(device * device, untouched);
    PixelPlane second{again.data(), device, device, device, c.ratio};
    ASSERT_TRUE(composeThroughModel(second, ScreenRect{0, 0, view - 1, view - 1}, source, *model,
                                    frame, &cache, &kept, c.denominator));
    EXPECT_EQ(again, drawn) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ZoomsAndTurns, AgainstEachPixel,
    testing::Values(
        SamplingCase{"northUpAffineCloser", "", 0, 0.3, 1, 1},
        SamplingCase{"turned10OnePixel", "", 10, 1, 1, 1},
        SamplingCase{"turned10Twice", "", 10, 1, 2, 1},
        SamplingCase{"turned45Farther", "", 45, 2.7, 1, 1},
        SamplingCase{"turned45FartherTwice", "", 45, 2.7, 2, 1},
        SamplingCase{"turnedBackwards", "", -120, 0.6, 2, 1},
        SamplingCase{"turnedReduced", "", 30, 3, 1, 2},
        SamplingCase{"mercatorOnePixel", "+proj=merc +datum=WGS84", 0, 1, 1, 1},
        SamplingCase{"mercatorTwiceCloser", "+proj=merc +datum=WGS84", 0, 0.4, 2, 1},
        SamplingCase{"mercatorReduced", "+proj=merc +datum=WGS84", 0, 3, 2, 2},
        SamplingCase{"mercatorTurned", "+proj=merc +datum=WGS84", 20, 1.5, 1, 1},
        SamplingCase{"transverseMercatorTwice", "+proj=utm +zone=32 +datum=WGS84", 0, 1, 2, 1},
        SamplingCase{"transverseMercatorTurned", "+proj=utm +zone=32 +datum=WGS84", -15, 2, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
