// A GPX file written by another program, opened and drawn: every waypoint's mark and every
// route and track point lies within one display pixel of where its coordinates fall.
#include <gtest/gtest.h>

#include <cmath>

#include "gpx_reader.h"
#include "kalmo.h"
#include "platform/platform.h"
#include "trail_drawing.h"

namespace {

using namespace tavlo;

// Reads a GPX file, puts it on a trail board and draws it into a bare ViewState, with no running
// view or window. The expected pixels are computed separately from the degrees and the frame, then
// compared with what the surface holds. The frame must be set before drawing and left alone
// afterwards, because expectedPixel reads the same zoom and origin that the drawing used.
constexpr double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Takes red from the high byte: 0x123456 gives 18, 52, 86. This is the form pixel returns, so the
// two can be compared directly.
Rgb rgbOf(PlatformColour colour) {
    return {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>(colour & 0xFF)};
}

class TrailDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        platformInitialise();
        initConcurrency();
    }
    // The view is inclusive, so 0 to 399 and 0 to 299 need a surface of at least 400 by 300; the
    // size is checked because pixel does no bounds check.
    void SetUp() override {
        state.viewLock = createMutex();
        state.queueLock = createMutex();
        ASSERT_TRUE(createDrawingResources(state));
        ASSERT_GE(state.draw.width, 400);
        ASSERT_GE(state.draw.height, 300);
        state.view = ScreenRect{0, 0, 399, 299};
    }
    // Undoes SetUp in reverse, with the locks deleted last.
    void TearDown() override {
        releaseDrawingResources(state);
        deleteMutex(state.viewLock);
        deleteMutex(state.queueLock);
    }

    Rgb pixel(int x, int y) {
        int stride = 0;
        const std::uint32_t* pixels = bitmapGetPixels(state.draw.surfaceBitmap, &stride);
        // The stride is in bytes and a pixel takes four, so it is divided by 4 to step whole rows.
        // The top byte is dropped below.
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * (stride / 4) + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    // Where a coordinate falls, worked out from the degrees alone.
    void expectedPixel(double latitude, double longitude, int* x, int* y) {
        // The zoom is world units per pixel. At 0.0005 degrees a pixel, a point 0.01 degrees
        // further east lies 20 pixels further right. Latitude is negated because world y grows
        // southwards, and floor keeps rounding in one direction for negative values, where a plain
        // cast would round towards zero.
        const double zoom = static_cast<double>(state.frame.zoom);
        *x = static_cast<int>(std::floor(longitude * unitsPerDegree / zoom) - state.frame.originX);
        *y = static_cast<int>(std::floor(-latitude * unitsPerDegree / zoom) - state.frame.originY);
    }
    // Looks at the nine pixels around the point, which must therefore lie at least one pixel
    // inside the surface.
    bool colourNear(int x, int y, Rgb colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (pixel(x + dx, y + dy) == colour) return true;
            }
        }
        return false;
    }

    ViewState state;
};

TEST_F(TrailDrawing, AnotherProgramsFileIsDrawnWhereItsCoordinatesFall) {
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(ORVIK_SOURCE_DIR "/tests/data/gpx/other-program.gpx", &document,
                                    &error))
        << error;
    tracks::TrailBoard board;
    board.putLayer(tracks::layerOf(document, "other-program.gpx"));

    // About 0.2 degrees across the 400 pixels, centred on the file's points.
    state.frame.zoom = static_cast<std::int64_t>(0.2 / 400 * unitsPerDegree);
    ASSERT_TRUE(centreOn(state.frame, static_cast<std::int64_t>(8.2 * unitsPerDegree),
                         static_cast<std::int64_t>(-46.44 * unitsPerDegree), state.view));
    // Unlike the view, this rectangle's right and bottom edges are exclusive. The white ground
    // gives undrawn pixels a known colour.
    const PlatformRect all{0, 0, 400, 300};
    dcFillColour(state.draw.surface, &all, platformRgb(255, 255, 255));
    drawTrailBoard(state, board, state.view);

    const Rgb colour = rgbOf(openedTrailColour);
    // An exact count, so the loop below cannot pass by having nothing to check.
    ASSERT_EQ(document.waypoints.size(), 2u);
    for (const tracks::GpxPoint& waypoint : document.waypoints) {
        SCOPED_TRACE(waypoint.name);
        int x, y;
        expectedPixel(waypoint.latitude, waypoint.longitude, &x, &y);
        // Keeps the probes, up to five pixels out, inside the view.
        ASSERT_TRUE(x > 8 && x < 390 && y > 8 && y < 290);
        // The mark is 7 pixels square around its point: whole two pixels out, never five.
        for (const auto& [dx, dy] : {std::pair{-2, -2}, {2, -2}, {-2, 2}, {2, 2}})
            EXPECT_EQ(pixel(x + dx, y + dy), colour) << dx << "," << dy;
        for (const auto& [dx, dy] : {std::pair{-5, 0}, {0, -5}, {0, 5}})
            EXPECT_NE(pixel(x + dx, y + dy), colour) << dx << "," << dy;
    }
    // A copy, so adding the track's points leaves the document as read.
    std::vector<tracks::GpxPoint> linePoints = document.routes.at(0).points;
    for (const tracks::GpxPoint& point : document.tracks.at(0).segments.at(0).points)
        linePoints.push_back(point);
    ASSERT_EQ(linePoints.size(), 6u);
    for (const tracks::GpxPoint& point : linePoints) {
        int x, y;
        expectedPixel(point.latitude, point.longitude, &x, &y);
        EXPECT_TRUE(colourNear(x, y, colour))
            << point.latitude << " " << point.longitude << " at " << x << "," << y << ": "
            << pixel(x, y).r << " " << pixel(x, y).g << " " << pixel(x, y).b;
    }
    // Away from every point and line the maps stay as they were.
    EXPECT_EQ(pixel(5, 5), (Rgb{255, 255, 255}));
}

} // namespace
