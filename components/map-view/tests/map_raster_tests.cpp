// Map pictures on the view: magnified blocks, the destination, origins, extreme zoom, copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "map_raster.h"

namespace {

using namespace tavlo;

// A 4 x 2 picture whose pixel (x, y) holds 10 * y + x.
struct Picture {
    std::vector<std::uint32_t> pixels;
    PixelPlane plane;
    Picture() : pixels(8) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = static_cast<std::uint32_t>(10 * y + x);
        plane = PixelPlane{pixels.data(), 4, 4, 2};
    }
};

struct Target {
    std::vector<std::uint32_t> pixels;
    PixelPlane plane;
    Target(int w, int h) : pixels(static_cast<std::size_t>(w) * h, 0xDEADu) {
        plane = PixelPlane{pixels.data(), w, w, h};
    }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * plane.width + x];
    }
};

// Composes the 4 x 2 picture into the destination of the target.
bool composeInto(Target& t, const ScreenRect& destination, const PicturePlacement& place,
                 const ViewFrame& frame) {
    Picture pic;
    return composeFromPicture(t.plane, destination, pic.plane, place, frame);
}

struct PixelAt {
    int x;
    int y;
    std::uint32_t value;
};

void expectPixels(const Target& t, std::initializer_list<PixelAt> expected) {
    for (const PixelAt& p : expected)
        EXPECT_EQ(t.at(p.x, p.y), p.value) << "at (" << p.x << ", " << p.y << ")";
}

TEST(MapViewMapRaster, magnifiesPicturePixelsIntoBlocks) {
    Target t(8, 4);
    // Each picture pixel covers 100 world units, each display pixel 50: two by two blocks.
    const PicturePlacement place{0, 0, 100, 100};
    const ViewFrame frame{0, 0, 50};
    ASSERT_TRUE(composeInto(t, ScreenRect{0, 0, 7, 3}, place, frame));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(t.at(x, y), static_cast<std::uint32_t>(10 * (y / 2) + x / 2));
}

TEST(MapViewMapRaster, touchesOnlyTheDestinationRectangle) {
    Target t(8, 4);
    const PicturePlacement place{0, 0, 100, 100};
    const ViewFrame frame{0, 0, 100};
    ASSERT_TRUE(composeInto(t, ScreenRect{1, 1, 2, 1}, place, frame));
    expectPixels(t, {{0, 1, 0xDEADu}, {1, 1, 11u}, {2, 1, 12u}, {3, 1, 0xDEADu}, {1, 0, 0xDEADu}});
}

TEST(MapViewMapRaster, followsTheOriginAndNegativeWorldPositions) {
    Target t(4, 2);
    // The picture's corner at world (-200, -100); the display starts one pixel west of it.
    const PicturePlacement place{-200, -100, 100, 100};
    const ViewFrame frame{-3, -1, 100};
    ASSERT_TRUE(composeInto(t, ScreenRect{1, 0, 3, 1}, place, frame));
    expectPixels(t, {{0, 0, 0xDEADu}, {1, 0, 0u}, {2, 0, 1u}, {3, 1, 12u}});
}

TEST(MapViewMapRaster, extremeMagnificationStaysExactAndCheap) {
    // One picture pixel spans far more than the whole view: every display pixel shows it.
    Target t(64, 48);
    const std::int64_t resolution = std::int64_t{1} << 50;
    const PicturePlacement place{0, 0, resolution, resolution};
    // Display (0, 0) lies just left of and above the boundary to pixel (2, 1).
    const ViewFrame frame{(2 * resolution) / 1000 - 32, resolution / 1000 - 24, 1000};
    ASSERT_TRUE(composeInto(t, ScreenRect{0, 0, 63, 47}, place, frame));
    expectPixels(t, {
                        {0, 0, 1u},   // pixel (1, 0)
                        {63, 0, 2u},  // pixel (2, 0)
                        {0, 47, 11u}, // pixel (1, 1)
                        {63, 47, 12u},
                    });
}

// A surface of two pixels a side to a display pixel (a HiDPI screen) samples the picture at
// each of its own pixels: exactly what a surface of one pixel a side shows at half the zoom
// and twice the origin, for origins on both sides of the picture and either phase.
TEST(MapViewMapRaster, aTargetOfTwoPixelsADisplayPixelSamplesEachOfThem) {
    const PicturePlacement place{-150, 50, 100, 100};
    for (const ViewFrame display : {ViewFrame{0, 0, 200}, ViewFrame{-3, 1, 100},
                                    ViewFrame{-1, 0, 150}, ViewFrame{-4, -2, 50}}) {
        Target twice(12, 8), once(12, 8);
        twice.plane.ratio = 2;
        ASSERT_TRUE(composeInto(twice, ScreenRect{0, 0, 5, 3}, place, display));
        ASSERT_TRUE(
            composeInto(once, ScreenRect{0, 0, 11, 7}, place,
                        ViewFrame{2 * display.originX, 2 * display.originY, display.zoom / 2}));
        EXPECT_EQ(twice.pixels, once.pixels) << "zoom " << display.zoom;
    }
    // Two picture pixels to a display pixel: each of the target's pixels shows its own.
    Target t(8, 4);
    t.plane.ratio = 2;
    ASSERT_TRUE(composeInto(t, ScreenRect{0, 0, 1, 0}, PicturePlacement{0, 0, 100, 100},
                            ViewFrame{0, 0, 200}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t.at(x, y), static_cast<std::uint32_t>(10 * y + x));
    EXPECT_EQ(t.at(4, 0), 0xDEADu); // display pixel 2 is not in the destination
}

TEST(MapViewMapRaster, scaledPictureIsKeptOnlyWhenSmall) {
    int w = 0, h = 0;
    const PicturePlacement place{0, 0, 1000, 1000};
    ASSERT_TRUE(scaledPictureSize(400, 200, place, 500, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 400);
    EXPECT_TRUE(keepScaledPicture(w, h, 800, 600));
    ASSERT_TRUE(scaledPictureSize(400, 200, place, 10, &w, &h));
    EXPECT_EQ(w, 40000);
    EXPECT_FALSE(keepScaledPicture(w, h, 800, 600));
    EXPECT_FALSE(keepScaledPicture(0, 10, 800, 600));
    EXPECT_FALSE(
        scaledPictureSize(400, 200, PicturePlacement{0, 0, std::int64_t{1} << 54, 1}, 1, &w, &h));
}

} // namespace
