// Drawing for a window on a display of two device pixels a side to a logical one: surfaces
// made for it hold the device pixels, copies between them land pixel for pixel, and text has
// the screen's resolution.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "support.h"

using namespace platformtest;

namespace {

constexpr PlatformColour white = 0xFFFFFF;
constexpr PlatformColour black = 0x000000;

// A window on a screen scaled by two, and a memory context made compatible with it.
class TwiceScaled : public ::testing::Test {
protected:
    void SetUp() override {
        // Before the layer brings Qt up: the scale is read once, at the application's start.
        setenv("QT_SCALE_FACTOR", "2", 1);
        bringUp();
        window = windowCreate(recordingClass(), u"scaled", 0, 0, 0, 200, 150, nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        PlatformDc* windowDc = windowGetDc(window);
        ASSERT_NE(windowDc, nullptr);
        dc = dcCreateCompatible(windowDc);
        windowReleaseDc(window, windowDc);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        if (dc != nullptr) dcDelete(dc);
        if (window != nullptr) windowDestroy(window);
    }

    // A compatible surface selected into its own context, filled white.
    struct Surface {
        PlatformDc* dc = nullptr;
        PlatformBitmap* bitmap = nullptr;
        PlatformBitmap* previous = nullptr;
        ~Surface() {
            dcSelectBitmap(dc, previous);
            dcDelete(dc);
            bitmapDelete(bitmap);
        }
        std::uint32_t device(int x, int y) const {
            int bytesPerRow = 0;
            const std::uint32_t* p = bitmapGetPixels(bitmap, &bytesPerRow);
            return p[static_cast<std::size_t>(y) * (bytesPerRow / 4) + x] & 0xFFFFFFu;
        }
    };
    void make(Surface& s, int width, int height) {
        s.dc = dcCreateCompatible(dc);
        s.bitmap = bitmapCreateCompatible(dc, width, height);
        ASSERT_NE(s.bitmap, nullptr);
        ASSERT_EQ(bitmapGetPixelRatio(s.bitmap), 2); // the tests read its device pixels
        s.previous = dcSelectBitmap(s.dc, s.bitmap);
        const PlatformRect all{0, 0, width, height};
        dcFillColour(s.dc, &all, white);
    }

    PlatformWindow* window = nullptr;
    PlatformDc* dc = nullptr;
};

TEST_F(TwiceScaled, ACompatibleBitmapHoldsTheDevicePixelsOfItsLogicalSize) {
    PlatformBitmap* b = bitmapCreateCompatible(dc, 10, 6);
    ASSERT_NE(b, nullptr);
    PlatformSize size{};
    ASSERT_EQ(bitmapGetSize(b, &size), 1);
    EXPECT_EQ(size.width, 10);
    EXPECT_EQ(size.height, 6);
    EXPECT_EQ(bitmapGetPixelRatio(b), 2);
    int bytesPerRow = 0;
    ASSERT_NE(bitmapGetPixels(b, &bytesPerRow), nullptr);
    EXPECT_GE(bytesPerRow, 20 * 4);
    bitmapDelete(b);
    // A plain bitmap, as a decoder makes, stays one pixel per pixel.
    PlatformBitmap* plain = bitmapCreate(10, 6);
    EXPECT_EQ(bitmapGetPixelRatio(plain), 1);
    bitmapDelete(plain);
}

TEST_F(TwiceScaled, ALogicalFillCoversWholeDeviceBlocks) {
    Surface s;
    make(s, 8, 6);
    if (HasFatalFailure()) return;
    const PlatformRect r{1, 1, 3, 2};
    ASSERT_EQ(dcFillColour(s.dc, &r, black), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(s.device(x, y), x >= 2 && x < 6 && y >= 2 && y < 4 ? black : white)
                << x << "," << y;
    PlatformColour c = 0;
    ASSERT_EQ(dcGetPixel(s.dc, 2, 1, &c), 1);
    EXPECT_EQ(c, black);
}

// What a view composes in device pixels reaches the other surface unchanged: no pixel is
// doubled, smoothed or lost on the way.
TEST_F(TwiceScaled, ACopyBetweenCompatibleSurfacesIsPixelForPixel) {
    Surface from, to;
    make(from, 8, 8);
    if (HasFatalFailure()) return;
    make(to, 12, 12);
    if (HasFatalFailure()) return;
    int bytesPerRow = 0;
    std::uint32_t* p = bitmapGetPixels(from.bitmap, &bytesPerRow);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p[y * (bytesPerRow / 4) + x] = 0xFF000000u | static_cast<std::uint32_t>(x << 8 | y);
    // The part from logical (2, 1), 4 x 3, to logical (3, 5).
    ASSERT_EQ(dcBitBlt(to.dc, 3, 5, 4, 3, from.dc, 2, 1, ropSourceCopy), 1);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 6 && x < 14 && y >= 10 && y < 16;
            const std::uint32_t expected =
                inside ? static_cast<std::uint32_t>((x - 6 + 4) << 8 | (y - 10 + 2)) : white;
            ASSERT_EQ(to.device(x, y), expected) << x << "," << y;
        }
    }
}

// A picture of one pixel per logical pixel (a decoded icon or map) is magnified whole, each of
// its pixels a 2 x 2 block, nothing blended.
TEST_F(TwiceScaled, APlainBitmapIsCopiedInBlocks) {
    Surface to;
    make(to, 6, 6);
    if (HasFatalFailure()) return;
    PlatformBitmap* plain = bitmapCreate(3, 2);
    int bytesPerRow = 0;
    std::uint32_t* p = bitmapGetPixels(plain, &bytesPerRow);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) p[y * (bytesPerRow / 4) + x] = 0xFF000000u | (10 * y + x);
    PlatformDc* plainDc = dcCreateCompatible(nullptr);
    PlatformBitmap* previous = dcSelectBitmap(plainDc, plain);
    ASSERT_EQ(dcBitBlt(to.dc, 1, 1, 3, 2, plainDc, 0, 0, ropSourceCopy), 1);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 8; ++x)
            EXPECT_EQ(to.device(x, y), static_cast<std::uint32_t>(10 * ((y - 2) / 2) + (x - 2) / 2))
                << x << "," << y;
    const PlatformRect whole{0, 0, 6, 4};
    ASSERT_EQ(dcDrawBitmap(to.dc, &whole, plain, nullptr), 1);
    EXPECT_EQ(to.device(11, 7), 12u);
    EXPECT_EQ(to.device(4, 0), 1u);
    dcSelectBitmap(plainDc, previous);
    dcDelete(plainDc);
    bitmapDelete(plain);
}

// Glyphs drawn at the device pixels: some of the 2 x 2 blocks of a logical pixel hold more
// than one shade, which text drawn at logical pixels and doubled never has.
TEST_F(TwiceScaled, TextIsDrawnAtTheDeviceResolution) {
    Surface s;
    make(s, 60, 20);
    if (HasFatalFailure()) return;
    const PlatformFontSpec spec{-12, 0, 0, 500, 0, nullptr};
    PlatformFont* font = fontCreate(&spec);
    ASSERT_NE(font, nullptr);
    dcSelectFont(s.dc, font);
    dcSetTextColour(s.dc, black);
    dcSetBackMode(s.dc, backTransparent);
    ASSERT_EQ(dcTextOut(s.dc, 2, 2, u"5.1 km", -1), 1);
    int ink = 0, mixed = 0, top = 40, bottom = -1;
    for (int y = 0; y < 40; y += 2) {
        for (int x = 0; x < 120; x += 2) {
            const std::uint32_t a = s.device(x, y);
            if (s.device(x + 1, y) != a || s.device(x, y + 1) != a || s.device(x + 1, y + 1) != a)
                ++mixed;
            for (int k = 0; k < 4; ++k) {
                if ((s.device(x + k % 2, y + k / 2) & 0xFF) < 128) {
                    ++ink;
                    top = std::min(top, y + k / 2);
                    bottom = std::max(bottom, y + k / 2);
                }
            }
        }
    }
    EXPECT_GT(ink, 100);
    EXPECT_GT(mixed, 20);
    // 12 logical pixels to the em: digits about 9 of them high, 17 device pixels.
    EXPECT_GE(bottom - top + 1, 16);
    fontDelete(font);
}

} // namespace
