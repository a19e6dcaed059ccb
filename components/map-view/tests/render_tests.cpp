// Calibrated maps on the view: where they land, the largest scale, two maps, the avatar.
#include <algorithm>

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace tavlo_test {
namespace {

// The picture's own pixels, to compare the view against.
class Picture {
public:
    // If the image can't be produced, pixels_ stays null and ok() returns false. Tests have to
    // check ok() before they call at().
    explicit Picture(const std::string& path) : image_(produceImage(nullptr, path.c_str())) {
        if (image_ != nullptr) {
            int bytesPerRow = 0;
            pixels_ = bitmapGetPixels(image_->bitmap, &bytesPerRow);
            // The stride is counted in 32-bit pixels, not bytes: a row of 3000 bytes gives 750. It
            // may exceed the width when rows are padded, so at() multiplies by it and not by
            // width_.
            stride_ = bytesPerRow / 4;
            width_ = static_cast<int>(image_->size.scalars.wide[0]);
            height_ = static_cast<int>(image_->size.scalars.wide[1]);
        }
    }
    // The image is held for the object's whole life because pixels_ was obtained from its bitmap.
    ~Picture() { releaseImage(image_); }
    bool ok() const { return pixels_ != nullptr; }
    // Coordinates outside the picture are moved to the nearest edge, so -1 reads column 0 and
    // width_ reads the last column. The mask drops the top byte, leaving a plain 0xRRGGBB value to
    // compare with the view's pixel.
    PlatformColour at(std::int64_t x, std::int64_t y) const {
        x = x < 0 ? 0 : (x >= width_ ? width_ - 1 : x);
        y = y < 0 ? 0 : (y >= height_ ? height_ - 1 : y);
        return pixels_[y * stride_ + x] & 0xFFFFFF;
    }

private:
    Image* image_;
    std::uint32_t* pixels_ = nullptr;
    int stride_ = 0, width_ = 0, height_ = 0;
};

// The colour expected wherever no map covers the view.
constexpr PlatformColour white = 0xFFFFFF;

class MapViewRendering : public ViewFixture {
protected:
    // Miriam over Baja California, calibrated with its two corners.
    tavlo::MapEntry* loadMiriam() {
        EXPECT_EQ(loadPicture(dataPath("miriam.jpg")), 0);
        EXPECT_TRUE(settle());
        std::vector<tavlo::MapEntry*> all = maps();
        // A fatal gtest assertion can't be used in a function that returns a value, so a wrong
        // number of maps is passed on as null and the tests assert on that.
        if (all.size() != 1) return nullptr;
        calibrate(all[0], 0, 0, lonUnits(-120.6766), latUnits(30.7669), 750, 975,
                  lonUnits(-106.321045231), latUnits(13.230148451125));
        return all[0];
    }

    // The picture pixel that the view shows at a display pixel.
    void pictureUnder(tavlo::MapEntry* entry, int x, int y, std::int64_t* px, std::int64_t* py) {
        // This runs the placement backwards: display pixel to world point, then the distance from
        // the map's corner divided by fx and fy, the world units one picture pixel covers.
        tavlo::WorldRect rect;
        std::int64_t fx = 0, fy = 0;
        mapPlacement(entry, &rect, &fx, &fy);
        std::int64_t wx = 0, wy = 0;
        {
            tavlo::ViewLock lock(*state());
            tavlo::worldOfDisplay(state()->frame, x, y, &wx, &wy);
        }
        *px = (wx - rect.x0) / fx;
        *py = (wy - rect.y0) / fy;
        // Integer division rounds toward zero. With fx 10, a point 3 units left of the map would
        // give column 0, as if it were inside; the step down makes it -1, which Picture::at then
        // clamps.
        if (wx < rect.x0) --*px;
        if (wy < rect.y0) --*py;
    }
};

TEST_F(MapViewRendering, calibratedMapLandsWhereItsExtentSays) {
    tavlo::MapEntry* entry = loadMiriam();
    ASSERT_NE(entry, nullptr);
    tavlo::WorldRect rect;
    std::int64_t fx = 0, fy = 0;
    mapPlacement(entry, &rect, &fx, &fy);
    // The Database's transformation puts the corners at the picture's stated edges.
    EXPECT_NEAR(static_cast<double>(rect.x0) / degree, -120.6766, 1e-6);
    // World y grows southward, so the northern edge at latitude 30.7669 has the negative value and
    // is the smaller of the two.
    EXPECT_NEAR(static_cast<double>(rect.y0) / degree, -30.7669, 1e-6);
    EXPECT_NEAR(static_cast<double>(rect.x1) / degree, -106.321045231, 1e-6);
    EXPECT_NEAR(static_cast<double>(rect.y1) / degree, -13.230148451125, 1e-6);

    drawAll();
    Picture picture(dataPath("miriam.jpg"));
    ASSERT_TRUE(picture.ok());
    int left = 0, top = 0, right = 0, bottom = 0;
    displayOf(rect.x0, rect.y0, &left, &top);
    displayOf(rect.x1, rect.y1, &right, &bottom);
    // Shown in full: the map fills the height and stands in the middle.
    EXPECT_LE(top, 1);
    EXPECT_GE(bottom, viewHeight - 2);
    EXPECT_GT(left, 20);
    EXPECT_LT(right, viewWidth - 20);
    int checked = 0;
    // The samples stay two pixels inside the map's edges, where rounding of the border can't
    // decide the colour. The steps 17 and 13 spread them over the map without reading every pixel.
    for (int y = top + 2; y < bottom - 2; y += 17) {
        for (int x = left + 2; x < right - 2; x += 13) {
            std::int64_t px = 0, py = 0;
            pictureUnder(entry, x, y, &px, &py);
            EXPECT_EQ(pixel(x, y), picture.at(px, py)) << x << "," << y;
            ++checked;
        }
    }
    // Without this count the test would pass with nothing compared if the map came out tiny or its
    // corners were swapped.
    EXPECT_GT(checked, 50);
    for (int y = 5; y < viewHeight; y += 40) {
        // The columns three pixels outside the map exist because the margins were found to be over
        // 20 pixels wide.
        EXPECT_EQ(pixel(left - 3, y), white);
        EXPECT_EQ(pixel(right + 3, y), white);
    }
}

TEST_F(MapViewRendering, mapStillShowsAtTheLargestScale) {
    tavlo::MapEntry* entry = loadMiriam();
    ASSERT_NE(entry, nullptr);
    send(eventScaleAnnounced, 1000); // keeping the centre
    // The announced scale has to be accepted, otherwise the rest would test the earlier scale.
    ASSERT_EQ(scale(), 1000);
    drawAll();
    Picture picture(dataPath("miriam.jpg"));
    ASSERT_TRUE(picture.ok());
    // One picture pixel is far larger than the view now; the view shows its colour, not
    // "Map Not Available".
    EXPECT_EQ(entry->scaled, nullptr) << "no bitmap the size of the stretched map";
    // The whole view is sampled with no margin, since at this scale the map reaches past all four
    // sides.
    for (int y = 0; y < viewHeight; y += 37) {
        for (int x = 0; x < viewWidth; x += 41) {
            std::int64_t px = 0, py = 0;
            pictureUnder(entry, x, y, &px, &py);
            EXPECT_EQ(pixel(x, y), picture.at(px, py)) << x << "," << y;
        }
    }
}

class MapViewTwoMaps : public ViewFixture {
protected:
    // A fatal failure directly in SetUp keeps the test body from running, so the tests use front
    // and back without checking them for null.
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_EQ(loadPicture(writeSolidBmp("red.bmp", 64, 32, Rgb{255, 0, 0})), 0);
        ASSERT_EQ(loadPicture(writeSolidBmp("blue.bmp", 64, 32, Rgb{0, 0, 255})), 0);
        ASSERT_TRUE(settle());
        const std::vector<tavlo::MapEntry*> all = maps();
        ASSERT_EQ(all.size(), 2u);
        front = all[0];
        back = all[1];
        // The jump brings the maps under the middle of the view, where the tests read their pixel
        // and make their long press.
        send(eventJumpToMap, front->item);
        ASSERT_TRUE(settle());
    }
    tavlo::MapEntry* front = nullptr;
    tavlo::MapEntry* back = nullptr;
};

TEST_F(MapViewTwoMaps, lastAddedCoversUntilSentToTheBackground) {
    drawAll();
    EXPECT_EQ(pixel(viewWidth / 2, viewHeight / 2), 0x0000FFu) << "the map loaded last is in front";
    // Choice 105 sends the map under the point to the background. The blue map was on top there,
    // so the red one shows next.
    longPressChoosing(105, viewWidth / 2, viewHeight / 2);
    drawAll();
    EXPECT_EQ(pixel(viewWidth / 2, viewHeight / 2), 0xFF0000u)
        << "after Background the other covers it";
    // Choice 106 acts on the topmost map under the point, which is now the red one, so the colour
    // stays. Raising the covered map instead would turn the pixel blue.
    longPressChoosing(106, viewWidth / 2, viewHeight / 2);
    drawAll();
    EXPECT_EQ(pixel(viewWidth / 2, viewHeight / 2), 0xFF0000u)
        << "Foreground brings the one under the point";
}

// Drawing twice is the point of the test: the second draw at an unchanged zoom has to reuse the
// stretched picture, so the counter rises by one for a zoom step and not by one for a draw.
TEST_F(MapViewTwoMaps, zoomChangeStretchesEachVisibleMapOnce) {
    drawAll();
    drawAll();
    ASSERT_NE(front->scaled, nullptr) << "a small stretched picture is kept";
    const int frontBefore = front->stretches;
    EXPECT_EQ(frontBefore, 1);
    send(eventScaleStepUp, 0);
    drawAll();
    drawAll();
    EXPECT_EQ(front->stretches, frontBefore + 1);
    // The back map is measured against the front map's earlier count, so this also requires that
    // it had been stretched once before the step.
    EXPECT_EQ(back->stretches, frontBefore + 1);
}

TEST_F(MapViewTwoMaps, mapOutsideTheDrawnAreaIsNeitherDrawnNorScaled) {
    drawAll();
    const int stretches = front->stretches;
    // Far east of both maps.
    GeometryPointRecord far{};
    geometryInitObject(&far.header, geometryKindPoint, geometryTypeMap);
    // The origin is in display pixels, so this moves the view 100000 pixels east, many times its
    // own width.
    far.scalars.wide[0] = originX() + 100000;
    far.scalars.wide[1] = originY();
    put("tavloViewPosition", reinterpret_cast<KalmoWord>(&far.header));
    // The zoom change makes the kept stretched pictures outdated. An unchanged counter therefore
    // means that the map was skipped, not that its old picture was still good.
    send(eventScaleStepDown, 0);
    drawAll();
    EXPECT_EQ(front->stretches, stretches);
    EXPECT_EQ(pixel(viewWidth / 2, viewHeight / 2), white);
}

// A red world map, its picture corners at the antimeridian and the poles.
class MapViewWorldMap : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_EQ(loadPicture(writeSolidBmp("world.bmp", 64, 32, Rgb{255, 0, 0})), 0);
        ASSERT_TRUE(settle());
        const std::vector<tavlo::MapEntry*> all = maps();
        ASSERT_EQ(all.size(), 1u);
        world = all[0];
        put("tavloLAISpec", 0); // no avatar over the map
        calibrate(world, 0, 0, lonUnits(-180), latUnits(90), 64, 32, lonUnits(180), latUnits(-90));
        longPressChoosing(101, viewWidth / 2, viewHeight / 2); // Show All Maps
        drawAll();
    }
    // The rows the map covers after Show All, every column red.
    void expectMapAcrossTheView(const char* when) {
        int redRows = 0;
        for (int y = 0; y < viewHeight; y += 7) {
            // The middle column decides whether the map covers a row at all; rows above or below
            // it are passed over.
            if (pixel(viewWidth / 2, y) != 0xFF0000u) continue;
            ++redRows;
            for (int x = 0; x < viewWidth; x += 3)
                ASSERT_EQ(pixel(x, y), 0xFF0000u) << when << ": " << x << "," << y;
        }
        // At least half of the sampled rows must be covered. For a view 240 pixels high the bound
        // is 240 / 7 / 2 = 17, so 18 of the 35 sampled rows have to be red.
        EXPECT_GT(redRows, viewHeight / 7 / 2) << when;
    }
    tavlo::MapEntry* world = nullptr;
};

// A move by nothing still applies the limits that moves keep to. An origin it leaves alone was
// already within them.
TEST_F(MapViewWorldMap, showAllLeavesTheOriginWhereMovesKeepIt) {
    const std::int64_t x = originX(), y = originY();
    {
        tavlo::ViewLock lock(*state());
        tavlo::moveBy(state()->frame, 0, 0);
    }
    EXPECT_EQ(originX(), x);
    EXPECT_EQ(originY(), y) << "a move after Show All would jump";
}

TEST_F(MapViewWorldMap, copiesEastAndWestKeepTheMapInSight) {
    expectMapAcrossTheView("after Show All");
    std::int64_t period = 0;
    {
        tavlo::ViewLock lock(*state());
        period = tavlo::wrapPeriod(state()->frame);
    }
    // The period is the width of the whole world in display pixels at this zoom. Zero or less
    // would make the shifts below meaningless.
    ASSERT_GT(period, 0);
    // Moves left across the antimeridian, and right across it, in steps the arrow keys make.
    for (int step = 0; step < 40; ++step) {
        {
            tavlo::ViewLock lock(*state());
            tavlo::moveBy(state()->frame, -10, 0);
        }
        drawAll();
        expectMapAcrossTheView("moving west");
    }
    // The shifts add up, as each starts where the last one ended. Half, a third and one pixel
    // short of a full turn bring the seam between two copies to different places in the view.
    for (const std::int64_t shift : {period / 2, period / 3, period - 1}) {
        {
            tavlo::ViewLock lock(*state());
            tavlo::moveBy(state()->frame, shift, 0);
        }
        drawAll();
        expectMapAcrossTheView("moving east");
    }
}

TEST_F(MapViewWorldMap, pointOnACopyNamesItsMap) {
    std::int64_t period = 0;
    {
        tavlo::ViewLock lock(*state());
        period = tavlo::wrapPeriod(state()->frame);
        // The view's left edge sits on the antimeridian: its left half shows the copy.
        state()->frame.originX = -period / 2 - viewWidth / 2;
    }
    drawAll();
    // The antimeridian is drawn at -period / 2 - originX, which is viewWidth / 2. A quarter of the
    // way across is thus west of it, on the copy.
    ASSERT_EQ(pixel(viewWidth / 4, viewHeight / 2), 0xFF0000u);
    tavlo::ViewLock lock(*state());
    // A copy has no entry of its own, so the lookup has to return the one real entry.
    EXPECT_EQ(tavlo::mapUnderPoint(*state(), viewWidth / 4, viewHeight / 2, false), world);
}

TEST_F(ViewFixture, decorationTextsAreAtLeastNinePoints) {
    // 9 points are 12 pixels at the 96 dpi these surfaces have; a line of text is taller.
    PlatformDc* dc = state()->draw.surface;
    for (PlatformFont* font : {state()->draw.labelFont, state()->draw.downwardFont}) {
        ASSERT_NE(font, nullptr);
        PlatformFont* previous = dcSelectFont(dc, font);
        PlatformSize size{};
        dcMeasureText(dc, u"N47\u00B015'", -1, &size);
        // The surface belongs to the view's drawing state, so its earlier font is put back before
        // anything can fail.
        dcSelectFont(dc, previous);
        // The smaller measure is the thickness of the line, whether the text runs across or
        // downward; the seven characters make the other one longer.
        EXPECT_GE(std::min(size.width, size.height), 12);
    }
}

TEST_F(ViewFixture, avatarIsCentredOnItsPosition) {
    std::int64_t wx = 0, wy = 0;
    {
        tavlo::ViewLock lock(*state());
        tavlo::worldOfDisplay(state()->frame, 150, 110, &wx, &wy);
    }
    ASSERT_EQ(pushPosition(wx, wy), 0);
    ASSERT_TRUE(settle());
    drawAll();
    int x = 0, y = 0;
    displayOf(wx, wy, &x, &y);
    // Display to world and back has to return the same pixel, or the offsets below would be
    // measured from the wrong centre.
    ASSERT_EQ(x, 150);
    ASSERT_EQ(y, 110);
    // Red at 8 pixels on all four sides, and white at 20 to the left and right, is what a centred
    // avatar gives. One drawn from its corner would miss some of these points.
    for (const auto& d : {std::pair{8, 0}, std::pair{-8, 0}, std::pair{0, 8}, std::pair{0, -8}}) {
        const Rgb c = rgbOf(pixel(x + d.first, y + d.second));
        EXPECT_GT(c.r, 150) << d.first << "," << d.second;
        EXPECT_LT(c.g, 100) << d.first << "," << d.second;
    }
    EXPECT_EQ(pixel(x + 20, y), white);
    EXPECT_EQ(pixel(x - 20, y), white);
}

} // namespace
} // namespace tavlo_test
