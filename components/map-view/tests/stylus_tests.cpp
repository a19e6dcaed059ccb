// The stylus rules: menu and zoom by press time and drag length, the edge zone, auto-scroll.
#include <gtest/gtest.h>

#include <vector>

#include "stylus.h"

namespace {

using namespace tavlo;

const ScreenRect view{0, 0, 239, 319};

// One stylus event. In these tables pen 1 is pressed or moving, 0 is lifted and 2 is a double tap;
// time is a 32-bit millisecond count that may wrap between two touches.
struct Touch {
    int x, y, pen;
    std::uint32_t time;
};

struct Seen {
    bool menu = false;
    bool zoom = false;
    bool scroll = false;
    bool stop = false;
    ScreenRect selection;
    int dx = 0, dy = 0;
};

// Feeds the touches in order to one fresh StylusState, so each step sees what the earlier ones
// left there. The scrolling argument goes unchanged to every step: a startScroll outcome does not
// switch autoScrollRunning on for the next touch.
Seen run(const std::vector<Touch>& touches, int allowed = 3, bool scrolling = false) {
    StylusState state;
    Seen seen;
    for (const Touch& t : touches) {
        StylusInput in;
        in.x = t.x;
        in.y = t.y;
        in.pen = t.pen;
        in.now = t.time;
        in.allowed = allowed;
        in.autoScrollRunning = scrolling;
        in.view = view;
        const StylusOutcome out = stylusStep(state, in);
        seen.menu |= out.openMenu;
        seen.zoom |= out.zoomToSelection;
        if (out.zoomToSelection) seen.selection = out.selection;
        if (out.startScroll) {
            seen.scroll = true;
            seen.dx = out.dx;
            seen.dy = out.dy;
        }
        seen.stop |= out.stopScroll;
    }
    return seen;
}

struct StylusCase {
    const char* name;
    std::vector<Touch> touches;
    // With 3 the tables expect zoom, menu and edge scrolling; with 1 a drag no longer zooms, and
    // with 2 a press at the edge no longer scrolls.
    int allowed;
    bool menu;
    bool zoom;
};

class MapViewStylusRules : public ::testing::TestWithParam<StylusCase> {};

TEST_P(MapViewStylusRules, menuAndZoomFollowPressTimeAndDragLength) {
    const StylusCase& c = GetParam();
    const Seen seen = run(c.touches, c.allowed);
    EXPECT_EQ(seen.menu, c.menu) << c.name;
    EXPECT_EQ(seen.zoom, c.zoom) << c.name;
    EXPECT_FALSE(seen.scroll) << c.name;
}

// The numbers in brackets are squared drag lengths: 5 and 0 give 25 and zoom, 3 and 3 give 18 and
// do not. In the wrap row the unsigned 32-bit difference 0x80 - 0xFFFFFFF0 is 0x90, or 144 ms,
// which passes the 100 ms limit.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewStylusRules,
    ::testing::Values(
        StylusCase{"tap of 99 ms", {{100, 100, 1, 1000}, {100, 100, 0, 1099}}, 3, false, false},
        StylusCase{"press of 100 ms, menu on pen-up",
                   {{100, 100, 1, 1000}, {100, 100, 0, 1100}},
                   3,
                   true,
                   false},
        StylusCase{"press held, menu while down after a small move",
                   {{100, 100, 1, 1000}, {102, 102, 1, 1150}},
                   3,
                   true,
                   false},
        StylusCase{"small move before 100 ms, no menu yet",
                   {{100, 100, 1, 1000}, {102, 102, 1, 1050}},
                   3,
                   false,
                   false},
        StylusCase{"drag of 5 and 0 (25) zooms",
                   {{100, 100, 1, 0}, {105, 100, 1, 10}, {105, 100, 0, 20}},
                   3,
                   false,
                   true},
        StylusCase{"drag of 3 and 3 (18) does not zoom",
                   {{100, 100, 1, 0}, {103, 103, 1, 10}, {103, 103, 0, 20}},
                   3,
                   false,
                   false},
        StylusCase{"long drag does not open the menu",
                   {{100, 100, 1, 0}, {150, 160, 1, 500}, {150, 160, 0, 600}},
                   3,
                   false,
                   true},
        StylusCase{"without selecting a long press still opens the menu on pen-up",
                   {{100, 100, 1, 0}, {150, 160, 1, 500}, {150, 160, 0, 600}},
                   1,
                   true,
                   false},
        StylusCase{"double tap while dragging is ignored",
                   {{100, 100, 1, 0}, {100, 100, 2, 500}},
                   3,
                   false,
                   false},
        StylusCase{"the press time survives the tick count's wrap",
                   {{100, 100, 1, 0xFFFFFFF0u}, {100, 100, 0, 0x00000080u}},
                   3,
                   true,
                   false}));

// The drag runs up and to the left, from 120,150 to 80,100, so both axes have to be swapped to get
// x0 <= x1 and y0 <= y1.
TEST(MapViewStylus, zoomRectangleIsNormalised) {
    const Seen seen = run({{120, 150, 1, 0}, {80, 100, 1, 10}, {80, 100, 0, 20}});
    ASSERT_TRUE(seen.zoom);
    EXPECT_EQ(seen.selection.x0, 80);
    EXPECT_EQ(seen.selection.y0, 100);
    EXPECT_EQ(seen.selection.x1, 120);
    EXPECT_EQ(seen.selection.y1, 150);
}

struct EdgeCase {
    int x, y;
    int dx, dy;
};

class MapViewEdgeZone : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MapViewEdgeZone, pressInTheZoneScrollsTowardItsEdge) {
    const EdgeCase& c = GetParam();
    const Seen seen = run({{c.x, c.y, 1, 0}});
    EXPECT_EQ(seen.scroll, c.dx != 0 || c.dy != 0);
    EXPECT_EQ(seen.dx, c.dx);
    EXPECT_EQ(seen.dy, c.dy);
}

// The zone is 30 pixels deep on the left and right: 29 scrolls and 30 does not, 210 (239 - 29)
// scrolls and 209 does not. The last row lies in two zones at once and scrolls diagonally.
INSTANTIATE_TEST_SUITE_P(Table, MapViewEdgeZone,
                         ::testing::Values(EdgeCase{0, 150, -1, 0}, EdgeCase{29, 150, -1, 0},
                                           EdgeCase{30, 150, 0, 0}, EdgeCase{239, 150, 1, 0},
                                           EdgeCase{210, 150, 1, 0}, EdgeCase{209, 150, 0, 0},
                                           EdgeCase{100, 5, 0, -1}, EdgeCase{100, 300, 0, 1},
                                           EdgeCase{5, 315, -1, 1}));

TEST(MapViewStylus, edgeZoneNeedsScrollingAllowed) {
    // The press lasts 500 ms, long past the 100 ms at which the table above expects a menu, so a
    // short press is not why none opens.
    const Seen refused = run({{5, 150, 1, 0}, {5, 150, 0, 500}}, 2);
    EXPECT_FALSE(refused.scroll);
    EXPECT_FALSE(refused.stop);
    EXPECT_FALSE(refused.menu) << "a press in the edge zone never becomes a menu";
}

TEST(MapViewStylus, penUpOrLeavingTheZoneStopsAutoScroll) {
    // The first touch lifts the pen inside the zone, the second presses outside it. The third
    // repeats the second with no scroll running, where there is nothing to stop.
    EXPECT_TRUE(run({{5, 150, 0, 0}}, 3, true).stop);
    EXPECT_TRUE(run({{100, 150, 1, 0}}, 3, true).stop);
    EXPECT_FALSE(run({{100, 150, 1, 0}}, 3, false).stop);
}

} // namespace
