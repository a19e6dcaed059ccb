// The trail on a display of two device pixels a side to a logical one: stepped in device
// pixels, two display pixels thick, its edges on any device pixel rather than on the display
// pixels' grid.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kalmo.h"
#include "platform/platform.h"
#include "trail_drawing.h"

namespace {

using namespace tavlo;

PlatformWord plainProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                            PlatformWord second) {
    return windowDefaultProcedure(window, message, first, second);
}

class TrailTwiceScaled : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before Qt comes up: the scale is read once, at the application's start.
        setenv("QT_SCALE_FACTOR", "2", 1);
        platformInitialise();
        initConcurrency();
        const PlatformWindowClass c{u"TrailTwiceScaled", &plainProcedure, 0, 0xFFFFFF, 1};
        windowClassRegister(&c);
    }
    void SetUp() override {
        state.viewLock = createMutex();
        state.queueLock = createMutex();
        state.window =
            windowCreate(u"TrailTwiceScaled", u"trail", 0, 0, 0, 420, 320, nullptr, 0, 0);
        ASSERT_NE(state.window, nullptr);
        ASSERT_TRUE(createDrawingResources(state));
        ASSERT_EQ(state.draw.ratio, 2);
        state.view = ScreenRect{0, 0, 399, 299};
    }
    void TearDown() override {
        releaseDrawingResources(state);
        if (state.window != nullptr) windowDestroy(state.window);
        deleteMutex(state.viewLock);
        deleteMutex(state.queueLock);
    }
    std::uint32_t device(int x, int y) {
        int bytesPerRow = 0;
        const std::uint32_t* p = bitmapGetPixels(state.draw.surfaceBitmap, &bytesPerRow);
        return p[static_cast<std::size_t>(y) * (bytesPerRow / 4) + x] & 0xFFFFFFu;
    }
    ViewState state;
};

TEST_F(TrailTwiceScaled, ALineIsSteppedInDevicePixels) {
    // A line from display (20, 20) to (220, 120), half a pixel down for each across.
    constexpr std::int64_t zoom = std::int64_t{1} << 40;
    state.frame = ViewFrame{0, 0, zoom};
    tracks::TrailLine line;
    line.add(tracks::WorldPoint{20 * zoom, 20 * zoom});
    line.add(tracks::WorldPoint{220 * zoom, 120 * zoom});
    tracks::TrailLayer layer;
    layer.source = "line.gpx";
    layer.lines.push_back(line);
    tracks::TrailBoard board;
    board.putLayer(layer);
    const PlatformRect all{0, 0, 400, 300};
    dcFillColour(state.draw.surface, &all, platformRgb(255, 255, 255));
    drawTrailBoard(state, board, state.view);

    int oddTops = 0;
    for (int x = 60; x < 420; ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < 600; ++y) {
            if (device(x, y) == openedTrailColour) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
        ASSERT_GE(top, 0) << "column " << x;
        // Two display pixels thick, the squares of neighbouring steps overlapping.
        EXPECT_GE(bottom - top + 1, 4) << "column " << x;
        EXPECT_LE(bottom - top + 1, 6) << "column " << x;
        // Where the line runs: device row 40 at device column 40, half a row down per column.
        EXPECT_NEAR(top, 40 + (x - 40) / 2 - 2, 2) << "column " << x;
        oddTops += top % 2;
    }
    // Doubled display pixels would put every edge on an even row.
    EXPECT_GT(oddTops, 100);
}

} // namespace
