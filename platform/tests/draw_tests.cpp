// Drawing on off-screen surfaces, read back pixel by pixel.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>

#include <unistd.h>
#include <QStringList>

#include "support.h"

using namespace platformtest;

namespace {

// Gives each test an 80 by 80 white surface selected into an off-screen context. Many checks take
// white to mean "not drawn on", so the fill in SetUp is part of what they rely on.
class PlatformDraw : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        dc = dcCreateCompatible(nullptr);
        ASSERT_NE(dc, nullptr);
        bitmap = bitmapCreate(80, 80);
        ASSERT_NE(bitmap, nullptr);
        dcSelectBitmap(dc, bitmap);
        const PlatformRect all{0, 0, 80, 80};
        dcFillColour(dc, &all, white);
    }
    void TearDown() override {
        // The context goes first, because the bitmap is still selected into it.
        dcDelete(dc);
        bitmapDelete(bitmap);
    }
    PlatformColour at(int x, int y) {
        // The start value has its top byte set, unlike the colours the tests expect, so a failed
        // read can't pass for a correct pixel. The expectation is not fatal, and the caller
        // carries on with that value.
        PlatformColour c = 0xDEADBEEF;
        EXPECT_EQ(dcGetPixel(dc, x, y, &c), 1) << x << "," << y;
        return c;
    }
    // Pixels darker than mid-grey inside the box.
    int inkIn(int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const PlatformColour c = at(x, y);
                // The channel sum is compared with 384, so 0x808080, which sums to exactly 384, is
                // not ink. A strong single colour is: pure red sums to 255 and counts. The right
                // and bottom limits of the box are excluded, and an empty box gives 0.
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) ++n;
            }
        return n;
    }
    static constexpr PlatformColour white = 0xFFFFFF;
    static constexpr PlatformColour black = 0x000000;
    PlatformDc* dc = nullptr;
    PlatformBitmap* bitmap = nullptr;
};

TEST_F(PlatformDraw, FillCoversLeftTopButNotRightBottom) {
    // Covers x 2 to 5 and y 3 to 7. The checks take the first and last pixel inside, then the
    // neighbours just past the right, bottom and left edges.
    const PlatformRect r{2, 3, 6, 8};
    ASSERT_EQ(dcFillColour(dc, &r, 0x123456), 1);
    EXPECT_EQ(at(2, 3), 0x123456u);
    EXPECT_EQ(at(5, 7), 0x123456u);
    EXPECT_EQ(at(6, 3), white);
    EXPECT_EQ(at(2, 8), white);
    EXPECT_EQ(at(1, 3), white);
    const PlatformRect r2{10, 10, 12, 12};
    ASSERT_EQ(dcFillRect(dc, &r2, brushStock(stockBlackBrush)), 1);
    EXPECT_EQ(at(11, 11), black);
}

TEST_F(PlatformDraw, PixelsWrittenInPlaceAreWhatCopiesRead) {
    PlatformBitmap* source = bitmapCreate(4, 3);
    int stride = 0;
    std::uint32_t* pixels = bitmapGetPixels(source, &stride);
    ASSERT_NE(pixels, nullptr);
    // The stride is in bytes: 4 pixels of 4 bytes each. The loop below steps 4 pixels per row on
    // the strength of this check.
    ASSERT_EQ(stride, 16);
    // Each pixel's colour tells its own position, row times 16 plus column, so a copy that is off
    // by one in either direction gives a wrong value. The top byte makes the pixels opaque.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 4 + x] = 0xFF000000u | static_cast<std::uint32_t>(y * 16 + x);
    PlatformDc* sourceDc = dcCreateCompatible(dc);
    dcSelectBitmap(sourceDc, source);
    // Takes 3 by 2 pixels from source position (1, 1). Target (20, 30) must therefore hold 1 * 16
    // + 1 = 17, and (22, 31) must hold 2 * 16 + 3 = 35.
    ASSERT_EQ(dcBitBlt(dc, 20, 30, 3, 2, sourceDc, 1, 1, ropSourceCopy), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(20 + x, 30 + y), static_cast<PlatformColour>((y + 1) * 16 + x + 1));
    EXPECT_EQ(at(23, 30), white);
    EXPECT_EQ(at(20, 32), white);
    dcDelete(sourceDc);
    bitmapDelete(source);
}

TEST_F(PlatformDraw, StretchedCopyRepeatsEachSourcePixel) {
    PlatformBitmap* source = bitmapCreate(2, 2);
    std::uint32_t* p = bitmapGetPixels(source, nullptr);
    const PlatformColour colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    for (int i = 0; i < 4; ++i) p[i] = 0xFF000000u | colours[i];
    PlatformDc* sourceDc = dcCreateCompatible(dc);
    dcSelectBitmap(sourceDc, source);
    // Going from 2 by 2 to 8 by 6 turns each source pixel into a block 4 wide and 3 high. Offset
    // (5, 4) falls in column 1 and row 1, index 3, so it must be 0x808080. Exact equality also
    // rules out blending between neighbours.
    ASSERT_EQ(dcStretchBlt(dc, 10, 10, 8, 6, sourceDc, 0, 0, 2, 2, ropSourceCopy), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(10 + x, 10 + y), colours[(y / 3) * 2 + x / 4]) << x << "," << y;
    EXPECT_EQ(at(18, 10), white);
    dcDelete(sourceDc);
    bitmapDelete(source);
}

TEST_F(PlatformDraw, PartOfALargeBitmapIsDrawnThroughItsSourceRectangle) {
    PlatformBitmap* large = bitmapCreate(4000, 3000);
    ASSERT_NE(large, nullptr);
    int stride = 0;
    std::uint32_t* p = bitmapGetPixels(large, &stride);
    // Rows are stepped by the stride the bitmap reports, turned from bytes into pixels, and not by
    // an assumed width of 4000.
    const int perRow = stride / 4;
    // Only the far 10 by 10 corner is written, with the column offset in green and the row offset
    // in blue. Offset (7, 3) becomes 0x0703, so swapped or shifted axes would be noticed.
    for (int y = 2990; y < 3000; ++y)
        for (int x = 3990; x < 4000; ++x)
            p[y * perRow + x] =
                0xFF000000u | static_cast<std::uint32_t>((x - 3990) << 8 | (y - 2990));
    const PlatformRect from{3990, 2990, 4000, 3000};
    const PlatformRect to{0, 0, 10, 10};
    // Both rectangles are 10 by 10, so no scaling takes place and the colours must come through
    // exactly.
    ASSERT_EQ(dcDrawBitmap(dc, &to, large, &from), 1);
    EXPECT_EQ(at(0, 0), 0x000000u);
    EXPECT_EQ(at(7, 3), static_cast<PlatformColour>(7 << 8 | 3));
    EXPECT_EQ(at(9, 9), static_cast<PlatformColour>(9 << 8 | 9));
    EXPECT_EQ(at(10, 0), white);
    bitmapDelete(large);
}

TEST_F(PlatformDraw, OrColourLightensWhatIsThere) {
    struct Case {
        PlatformColour before;
        PlatformColour after;
    } cases[] = {
        {0x000000, 0xA0A0A0}, {0x102030, 0xB0A0B0}, {0xFFFFFF, 0xFFFFFF}, {0x4F0F5F, 0xEFAFFF}};
    int x = 0;
    for (const Case& c : cases) {
        // Each cell is 2 by 2 pixels, while the box below covers only row 0. Row 1 therefore keeps
        // the old colour for comparison.
        const PlatformRect cell{x, 0, x + 2, 2};
        dcFillColour(dc, &cell, c.before);
        x += 2;
    }
    const PlatformRect box{0, 0, x, 1};
    // Each channel is combined bit by bit with 160, which is 0xA0. For 0x102030 that gives 0xB0,
    // 0xA0 and 0xB0, and white stays white because its bits are all set already.
    ASSERT_EQ(dcOrColour(dc, &box, platformRgb(160, 160, 160)), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(2 * i, 0), cases[i].after) << i;
        EXPECT_EQ(at(2 * i, 1), cases[i].before) << i; // outside the box
    }
}

TEST_F(PlatformDraw, DashedRectangleOutlinesItsRightAndBottomEdgesWithGaps) {
    PlatformPen* dashed = penCreate(penDash, 1, black);
    dcSelectPen(dc, dashed);
    // Without a fill the inside stays white, which the last ink check of this test needs.
    dcSelectBrush(dc, brushStock(stockNullBrush));
    ASSERT_EQ(dcRectangle(dc, 10, 10, 51, 41), 1); // covers 10..50 and 10..40
    // An edge is a start point, a step and a pixel count. The lower edge starts at (10, 40) and
    // runs 41 pixels to x 50; the right edge starts at (50, 10) and runs 31 pixels down to y 40.
    struct Edge {
        int x0, y0, dx, dy, length;
    } edges[] = {{10, 10, 1, 0, 41}, {10, 40, 1, 0, 41}, {10, 10, 0, 1, 31}, {50, 10, 0, 1, 31}};
    for (const Edge& e : edges) {
        int ink = 0;
        for (int i = 0; i < e.length; ++i)
            if (at(e.x0 + i * e.dx, e.y0 + i * e.dy) == black) ++ink;
        // Dash lengths are left open: a 41-pixel edge needs at least 14 black pixels and at least
        // one gap.
        EXPECT_GT(ink, e.length / 3) << e.x0 << "," << e.y0;
        EXPECT_LT(ink, e.length) << e.x0 << "," << e.y0; // dashed, not solid
    }
    EXPECT_EQ(inkIn(51, 5, 60, 45), 0);
    EXPECT_EQ(inkIn(5, 41, 60, 45), 0);
    EXPECT_EQ(inkIn(11, 11, 50, 40), 0);
    penDelete(dashed);
}

TEST_F(PlatformDraw, ShapesFillWithTheBrushInsideThePen) {
    PlatformBrush* red = brushCreateSolid(0xFF0000);
    dcSelectBrush(dc, red);
    dcSelectPen(dc, penStock(stockBlackPen));
    // The pen's line lies within the rectangle, on rows and columns 0 and 9, so (9, 9) is black
    // while x 10 is untouched.
    ASSERT_EQ(dcRectangle(dc, 0, 0, 10, 10), 1);
    EXPECT_EQ(at(0, 0), black);
    EXPECT_EQ(at(9, 9), black);
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(at(10, 5), white);
    ASSERT_EQ(dcEllipse(dc, 20, 0, 40, 20), 1);
    EXPECT_EQ(at(30, 10), 0xFF0000u);
    // A corner of the bounding box lies outside the curve, so it must stay white; a rectangle
    // drawn by mistake would fail here.
    EXPECT_EQ(at(20, 0), white);
    const PlatformPoint triangle[] = {{50, 30}, {70, 30}, {60, 10}};
    ASSERT_EQ(dcPolygon(dc, triangle, 3), 1);
    EXPECT_EQ(at(60, 25), 0xFF0000u);
    // Inside the triangle's bounding box but outside its slanting side, which tells a real polygon
    // fill from a filled box.
    EXPECT_EQ(at(51, 12), white);
    PlatformPen* wide = penCreate(penSolid, 2, black);
    dcSelectPen(dc, wide);
    const PlatformPoint line[] = {{5, 60}, {25, 60}};
    ASSERT_EQ(dcPolyline(dc, line, 2), 1);
    // A pen 2 wide over 20 columns makes 40 dark pixels. The box is 5 rows high, so it doesn't
    // matter on which side of y 60 the thicker line falls.
    EXPECT_EQ(inkIn(5, 58, 25, 63), 2 * 20);
    // Puts a stock brush in place of the red one, so the context no longer uses red when it is
    // deleted.
    dcSelectBrush(dc, brushStock(stockWhiteBrush));
    brushDelete(red);
    penDelete(wide);
}

TEST_F(PlatformDraw, TextBackgroundIsTransparentOrOpaqueAsAsked) {
    const PlatformRect all{0, 0, 80, 80};
    // Red is neither the text colour nor the back colour, so any red left afterwards marks a spot
    // where no background was painted.
    dcFillColour(dc, &all, 0xFF0000);
    dcSetTextColour(dc, black);
    dcSetBackColour(dc, white);
    PlatformSize size;
    ASSERT_EQ(dcMeasureText(dc, u"Hg", -1, &size), 1);
    ASSERT_GT(size.width, 0);
    dcSetBackMode(dc, backTransparent);
    dcTextOut(dc, 0, 0, u"Hg", -1);
    dcSetBackMode(dc, backOpaque);
    // Drawn 40 rows below the first copy, so the two can be counted separately over the same
    // measured size.
    dcTextOut(dc, 0, 40, u"Hg", -1);
    int redTransparent = 0, redOpaque = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            redTransparent += at(x, y) == 0xFF0000u;
            redOpaque += at(x, 40 + y) == 0xFF0000u;
        }
    // Transparent text must leave more than a third of its cell red, while opaque text must leave
    // none, since its background covers the whole measured size.
    EXPECT_GT(redTransparent, size.width * size.height / 3);
    EXPECT_EQ(redOpaque, 0);
    EXPECT_GT(inkIn(0, 0, size.width, size.height), 0);
}

TEST_F(PlatformDraw, RotatedTextRunsDownwardLeftOfItsOrigin) {
    // The third field, 0 in the other font tests, is what turns the text here.
    PlatformFontSpec spec{12, 0, 2700, 500, 0, nullptr};
    PlatformFont* down = fontCreate(&spec);
    ASSERT_NE(down, nullptr);
    dcSelectFont(dc, down);
    dcSetBackMode(dc, backTransparent);
    ASSERT_EQ(dcTextOut(dc, 40, 5, u"WWWWW", -1), 1);
    // The limits start out reversed, so if nothing is drawn maxX stays at -1 and the fatal check
    // after the loop stops the test before the comparisons become meaningless.
    int minX = 80, maxX = -1, minY = 80, maxY = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (at(x, y) != white) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_LE(maxX, 40);
    // A font of height 12 may reach 14 pixels left of the origin, which allows 2 pixels of slack.
    // Together with the check that the text is over three times as tall as it is wide, this rules
    // out ordinary horizontal text.
    EXPECT_GE(minX, 40 - 14);
    EXPECT_GE(minY, 5);
    EXPECT_GT(maxY - minY, 3 * (maxX - minX));
    fontDelete(down);
}

TEST_F(PlatformDraw, FontsKeepTheirCellHeight) {
    for (int height : {9, 16, 32}) {
        PlatformFontSpec spec{height, 0, 0, 500, 0, nullptr};
        PlatformFont* font = fontCreate(&spec);
        ASSERT_NE(font, nullptr);
        PlatformFont* previous = dcSelectFont(dc, font);
        PlatformSize size;
        dcMeasureText(dc, u"Ag", -1, &size);
        EXPECT_LE(size.height, height) << height;
        // The measured height may fall short by up to 3 but never exceed the request: 16 accepts
        // 13 to 16.
        EXPECT_GE(size.height, height - 3) << height;
        // The former font goes back into the context before this one is deleted, so the context is
        // not left with a deleted font.
        dcSelectFont(dc, previous);
        fontDelete(font);
    }
}

TEST_F(PlatformDraw, FontCellWidthAndWeightChangeTheText) {
    PlatformFontSpec narrowSpec{16, 4, 0, 400, 0, nullptr};
    PlatformFontSpec wideSpec{16, 12, 0, 400, 0, nullptr};
    PlatformFontSpec boldSpec{16, 0, 0, 700, 0, nullptr};
    PlatformFontSpec normalSpec{16, 0, 0, 400, 0, nullptr};
    PlatformFont* fonts[] = {fontCreate(&narrowSpec), fontCreate(&wideSpec), fontCreate(&boldSpec),
                             fontCreate(&normalSpec)};
    PlatformSize sizes[4];
    int ink[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(fonts[i], nullptr);
        dcSelectFont(dc, fonts[i]);
        dcMeasureText(dc, u"MMMM", -1, &sizes[i]);
        const PlatformRect all{0, 0, 80, 80};
        // Wiped on each pass, or the ink of the previous font would be counted with this one's.
        dcFillColour(dc, &all, white);
        dcTextOut(dc, 0, 0, u"II", -1);
        ink[i] = inkIn(0, 0, 80, 20);
    }
    // The first two fonts differ only in their second field, 4 against 12. The text must be more
    // than twice as wide, which leaves room for rounding below the full factor of three.
    EXPECT_LT(2 * sizes[0].width, sizes[1].width);
    EXPECT_GT(ink[2], ink[3]); // bold strokes are heavier
    for (PlatformFont* f : fonts) fontDelete(f);
}

TEST_F(PlatformDraw, IconFilesLoadAtTheAskedSize) {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Only the square from 8 to 23 is opaque. Halved to size 16 it covers about 4 to 11, so the
    // icon's centre is black and its pixel (1, 1) is transparent at both sizes.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    const QString path =
        QDir::temp().filePath(QStringLiteral("platform-icon-%1.png").arg(getpid()));
    ASSERT_TRUE(picture.save(path));
    const QString native = path;
    // Copies the UTF-16 units into a string that owns them, so the pointer passed to iconLoadFile
    // stays valid through both rounds.
    const std::u16string file(reinterpret_cast<const char16_t*>(native.utf16()),
                              static_cast<std::size_t>(native.size()));
    for (int size : {32, 16}) {
        PlatformIcon* icon = iconLoadFile(file.c_str(), size);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(iconGetSize(icon), size);
        const PlatformRect all{0, 0, 80, 80};
        dcFillColour(dc, &all, white);
        dcDrawIcon(dc, 10, 10, icon);
        EXPECT_EQ(at(10 + size / 2, 10 + size / 2), black);
        EXPECT_EQ(at(11, 11), white); // transparent corner
        EXPECT_EQ(inkIn(10 + size, 0, 80, 80), 0);
        iconDelete(icon);
    }
    QFile::remove(path);
    EXPECT_EQ(iconLoadFile(u"/nonexistent/icon.png", 32), nullptr);
}

TEST_F(PlatformDraw, WordBreakMeasuresWithinTheBoxWidth) {
    const char16_t* text = u"one two three four five six";
    PlatformRect single{0, 0, 50, 10};
    // Measuring writes the needed size back into the rectangle. Without word breaking the right
    // edge grows past 50; with it the width stays within 50 and the height grows instead.
    const int oneLine = dcDrawText(dc, text, -1, &single, textCalculateRect);
    PlatformRect wrapped{0, 0, 50, 10};
    const int lines = dcDrawText(dc, text, -1, &wrapped, textCalculateRect | textWordBreak);
    EXPECT_GT(single.right, 50);
    EXPECT_LE(wrapped.right, 50);
    EXPECT_GE(lines, 3 * oneLine);
    // The rectangle starts at y 0, so its bottom edge equals the returned height.
    EXPECT_EQ(wrapped.bottom, lines);
    EXPECT_EQ(inkIn(0, 0, 80, 80), 0); // measuring draws nothing
    PlatformRect box{0, 0, 80, 40};
    dcSetBackMode(dc, backTransparent);
    // The break comes from the line ending inside the text, so the returned height must exceed
    // that of one line.
    EXPECT_GT(dcDrawText(dc, u"E008\u00b030'\r\n N47\u00b000'", -1, &box, textWordBreak), oneLine);
    EXPECT_GT(inkIn(0, oneLine, 80, 40), 0); // the second line is written below the first
}

TEST_F(PlatformDraw, IconsLeaveTheirTransparentPixelsAlone) {
    PlatformBitmap* picture = bitmapCreate(16, 16);
    std::uint32_t* p = bitmapGetPixels(picture, nullptr);
    // The left 8 columns of each row are green, the right 8 hold the colour that is passed below
    // as the transparent one.
    for (int i = 0; i < 256; ++i) p[i] = (i % 16 < 8) ? 0xFF00FF00u : 0xFFFF00FFu;
    PlatformIcon* icon = iconCreateFromBitmap(picture, 0xFF00FF, 32);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(iconGetSize(icon), 32);
    const PlatformRect all{0, 0, 80, 80};
    dcFillColour(dc, &all, 0x0000FF);
    ASSERT_EQ(dcDrawIcon(dc, 10, 10, icon), 1);
    // Enlarged from 16 to 32, the green half spans x 10 to 25 on the surface and the transparent
    // half 26 to 41. So 12 shows green, 38 shows the blue beneath, and 42 lies just past the icon.
    EXPECT_EQ(at(12, 20), 0x00FF00u);
    EXPECT_EQ(at(38, 20), 0x0000FFu);
    EXPECT_EQ(at(42, 20), 0x0000FFu);
    iconDelete(icon);
    bitmapDelete(picture);
}

TEST_F(PlatformDraw, ScreenReportsItsSizeAndPixelsPerInch) {
    PlatformSize screen;
    ASSERT_EQ(screenGetSize(&screen), 1);
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_GT(dcGetDeviceCaps(dc, capLogicalPixelsX), 0);
    EXPECT_GT(dcGetDeviceCaps(dc, capLogicalPixelsY), 0);
    // A surface as large as the whole screen has to be obtainable, not just small ones like those
    // in the other tests.
    PlatformBitmap* surface = bitmapCreateCompatible(dc, screen.width, screen.height);
    ASSERT_NE(surface, nullptr);
    bitmapDelete(surface);
}

TEST(PlatformFonts, TheDejaVuFamiliesAreInstalled) {
    // This test has no fixture to do it, and QFontDatabase needs the application object to exist
    // before it is asked.
    bringUp();
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
}

} // namespace
