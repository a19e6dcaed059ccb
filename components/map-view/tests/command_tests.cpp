// The view's events and commands: scale steps, drag zoom, full screen, auto-scroll, permissions.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "orvik/records.h"
#include "view_fixture.h"

namespace tavlo_test {
namespace {

// The hook's return value stands for the entry the user picks. The id is read through the pointer
// when the menu opens, so the int must outlive the hook.
int chooseCommandForTest(void* user, PlatformMenu*, unsigned, int, int) {
    return *static_cast<int*>(user);
}

class MapViewCommands : public ViewFixture {
protected:
    // The world point under the view's centre pixel.
    void centreWorld(std::int64_t* x, std::int64_t* y) {
        // One lock covers both reads, so that the centre and the frame that converts it belong to
        // the same moment.
        tavlo::ViewLock lock(*state());
        std::int64_t cx = 0, cy = 0;
        tavlo::viewCentre(state()->view, &cx, &cy);
        tavlo::worldOfDisplay(state()->frame, cx, cy, x, y);
    }
};

// Both scales are denominators, so a step down zooms in.
struct StepEventCase {
    KalmoWord code;
    int from;
    int to;
    KalmoWord payload = 0;
};

class MapViewScaleEvents : public MapViewCommands,
                           public ::testing::WithParamInterface<StepEventCase> {};

TEST_P(MapViewScaleEvents, stepKeepsTheCentreAndIsAnnounced) {
    const StepEventCase& c = GetParam();
    // An announced scale is taken over as it stands, which sets the starting point. The records
    // are cleared only afterwards, so that the count below sees the step's announcement alone.
    send(eventScaleAnnounced, c.from);
    ASSERT_EQ(scale(), c.from);
    std::int64_t wx = 0, wy = 0;
    centreWorld(&wx, &wy);
    standIn.clearRecords();
    send(c.code, c.payload);
    EXPECT_EQ(scale(), c.to);
    ASSERT_EQ(announced(), std::vector<KalmoWord>{c.to});
    std::int64_t nx = 0, ny = 0;
    centreWorld(&nx, &ny);
    // The world size of one display pixel at the new scale. The origin is held in whole pixels, so
    // rounding may move the centre by up to that much.
    const std::int64_t zoom = static_cast<std::int64_t>(c.to) * D;
    EXPECT_LE(std::llabs(nx - wx), zoom);
    EXPECT_LE(std::llabs(ny - wy), zoom);
}

// The coarse rows fit a step of the leading decimal place, cut down to a multiple of it: 25000 +
// 10000 = 35000 gives 30000, and 25000 - 10000 = 15000 gives 10000. From 10000 downwards the next
// smaller place counts, hence 9000. The fine steps are a tenth of that place: 1000 at 25000, 100
// at 9000. The last three rows sit at the limits, where the scale stays but is still announced.
INSTANTIATE_TEST_SUITE_P(Table, MapViewScaleEvents,
                         ::testing::Values(StepEventCase{eventScaleStepUp, 25000, 30000},
                                           StepEventCase{eventScaleStepDown, 25000, 10000},
                                           StepEventCase{eventScaleStepDown, 10000, 9000},
                                           StepEventCase{eventScaleStepUp100, 25000, 26000},
                                           StepEventCase{eventScaleStepDown100, 9000, 8900},
                                           StepEventCase{eventScaleStepDown, 1000, 1000},
                                           StepEventCase{eventScaleStepUp, 800000000, 800000000},
                                           StepEventCase{eventScaleStepDown100, 1000, 1000}));

class MapViewPointer : public MapViewCommands {
protected:
    // Sends one gesture as the view receives it. The event carries only the address of a record on
    // this stack frame, so the view must have finished with it when send returns.
    void gesture(int kind, int x, int y, KalmoWord amount = 0) {
        orvik::PointerGestureRecord record{};
        geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
        record.x = x;
        record.y = y;
        record.gesture = kind;
        record.amount = amount;
        send(eventPointerGesture, reinterpret_cast<KalmoWord>(&record));
    }
    void worldAt(int x, int y, std::int64_t* wx, std::int64_t* wy) {
        tavlo::ViewLock lock(*state());
        tavlo::worldOfDisplay(state()->frame, x, y, wx, wy);
    }
};

// Positive notches zoom in. They count one by one, each with the step of the scale reached so far:
// two from 10000 go to 9000 by 1000, then to 8900 by 100.
struct WheelCase {
    int from;
    KalmoWord notches;
    int to;
};

class MapViewWheel : public MapViewPointer, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(MapViewWheel, stepsFinelyAboutThePointer) {
    const WheelCase& c = GetParam();
    send(eventScaleAnnounced, c.from);
    // The pointer is far from the centre on purpose. Zooming about the centre (160, 120) from
    // 25000 to 22000 would shift this point by 123 * 3000 = 369000 times D across, far over the
    // 22000 times D allowed below.
    std::int64_t wx = 0, wy = 0;
    worldAt(37, 201, &wx, &wy);
    gesture(orvik::gestureWheel, 37, 201, c.notches);
    EXPECT_EQ(scale(), c.to);
    std::int64_t nx = 0, ny = 0;
    worldAt(37, 201, &nx, &ny);
    const std::int64_t zoom = static_cast<std::int64_t>(c.to) * D;
    EXPECT_LE(std::llabs(nx - wx), zoom) << "within a pixel";
    EXPECT_LE(std::llabs(ny - wy), zoom) << "within a pixel";
}

INSTANTIATE_TEST_SUITE_P(Table, MapViewWheel,
                         ::testing::Values(WheelCase{25000, 1, 24000}, WheelCase{25000, 3, 22000},
                                           WheelCase{25000, -1, 26000}, WheelCase{10000, 2, 8900},
                                           WheelCase{1100, 5, 1000}, // stops at the limit
                                           WheelCase{800000000, -1, 800000000}));

TEST_F(MapViewPointer, wheelNeedsTheZoomPermission) {
    // The scale has to be set before the permission goes, because an announced scale is refused
    // without it too.
    send(eventScaleAnnounced, 25000);
    put("tavloAllowedActions", orvik::allowScrolling);
    gesture(orvik::gestureWheel, 10, 10, 1);
    EXPECT_EQ(scale(), 25000);
}

TEST_F(MapViewPointer, panFollowsThePointer) {
    std::int64_t wx = 0, wy = 0;
    worldAt(100, 100, &wx, &wy);
    const std::int64_t x0 = originX(), y0 = originY();
    gesture(orvik::gesturePanBegin, 100, 100);
    gesture(orvik::gesturePanMove, 120, 95);
    gesture(orvik::gesturePanMove, 170, 80);
    gesture(orvik::gesturePanEnd, 171, 81);
    // The origin moves against the pointer: 171 - 100 = 71 to the right, and 81 - 100 = 19
    // upwards. The last pixel on each axis comes from the end gesture, so that one must move the
    // view as well.
    EXPECT_EQ(originX(), x0 - 71);
    EXPECT_EQ(originY(), y0 + 19);
    std::int64_t nx = 0, ny = 0;
    worldAt(171, 81, &nx, &ny);
    // Equality can be exact here, unlike after a zoom: the scale is unchanged and the origin
    // shifts by whole pixels.
    EXPECT_EQ(nx, wx) << "the grabbed point stays under the pointer";
    EXPECT_EQ(ny, wy);
    gesture(orvik::gesturePanMove, 10, 10);
    EXPECT_EQ(originX(), x0 - 71) << "no move after the pan ended";
}

TEST_F(MapViewPointer, menuGestureOpensThePopupAtThePoint) {
    int chosen = 102; // "Full Screen"
    hookMenu(&chooseCommandForTest, &chosen);
    standIn.clearRecords();
    gesture(orvik::gestureMenu, 200, 150);
    // Taken out before the test ends, since the hook points at a local variable.
    hookMenu(nullptr, nullptr);
    EXPECT_EQ(standIn.eventsWithCode(eventFullScreenToggle).size(), 1u);
}

TEST_F(MapViewCommands, refusedStepKeepsZoomAndOriginAndStillAnnounces) {
    put("tavloScaleMax", 500000);
    send(eventScaleAnnounced, 1000);
    const std::int64_t x = originX(), y = originY();
    standIn.clearRecords();
    // 1000 is the lower limit, so nothing may change. Comparing the origin as well catches a view
    // that shifts by rounding while its scale stays the same.
    send(eventScaleStepDown, 0);
    EXPECT_EQ(scale(), 1000);
    EXPECT_EQ(originX(), x);
    EXPECT_EQ(originY(), y);
    EXPECT_EQ(announced(), std::vector<KalmoWord>{1000});
}

TEST_F(MapViewCommands, zoomingNeedsItsPermission) {
    // This set lacks the zoom bit. It must stop both the view's own step and a scale announced by
    // another sender, leaving the initial 200000.
    put("tavloAllowedActions", 1);
    standIn.clearRecords();
    send(eventScaleStepUp, 0);
    send(eventScaleAnnounced, 5000);
    EXPECT_EQ(scale(), 200000);
    EXPECT_TRUE(announced().empty());
}

TEST_F(MapViewCommands, ownEventsAndOtherClassesAreIgnored) {
    // Class and code are right here, so the sender alone keeps the event out; otherwise the view
    // would react to its own announcements. The second event has another sender and differs in its
    // class.
    const Event own{reinterpret_cast<KalmoWord>(view), eventClassOrvik, eventScaleAnnounced, 5000};
    componentDistribute(view, &own);
    EXPECT_EQ(scale(), 200000);
    const Event other{0, 3, eventScaleAnnounced, 5000};
    componentDistribute(view, &other);
    EXPECT_EQ(scale(), 200000);
}

TEST_F(MapViewCommands, dragZoomsIntoTheRectangle) {
    // The corners are kept as world points, taken before the drag, because the zoom changes the
    // frame that converts them.
    std::int64_t wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
    {
        tavlo::ViewLock lock(*state());
        tavlo::worldOfDisplay(state()->frame, 100, 80, &wx0, &wy0);
        tavlo::worldOfDisplay(state()->frame, 180, 140, &wx1, &wy1);
    }
    standIn.clearRecords();
    stylus(100, 80, 1);
    stylus(180, 140, 1);
    stylus(180, 140, 0);
    ASSERT_EQ(announced().size(), 1u);
    // 80 x 60 pixels grow to the 320 x 240 view: a quarter of the denominator.
    EXPECT_EQ(scale(), 200000 / 4);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    displayOf(wx0, wy0, &x0, &y0);
    displayOf(wx1, wy1, &x1, &y1);
    EXPECT_NEAR(x0, 0, 1);
    EXPECT_NEAR(y0, 0, 1);
    // One pixel of the old scale covers four of the new, hence the wider tolerance. The far corner
    // lands near (180 - 100) * 4 = 320, one past the last column.
    EXPECT_NEAR(x1, viewWidth - 1, 4);
    EXPECT_NEAR(y1, viewHeight - 1, 4);
}

TEST_F(MapViewCommands, shortDragDoesNotZoom) {
    standIn.clearRecords();
    stylus(100, 80, 1);
    // 3 * 3 + 3 * 3 = 18 squared pixels, under the 24 of shortDragSquaredPixels.
    stylus(103, 83, 1);
    stylus(103, 83, 0);
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(scale(), 200000);
}

TEST_F(MapViewCommands, fullScreenIsSentAndItsMarkToggles) {
    for (int round = 0; round < 2; ++round) {
        standIn.clearRecords();
        longPressChoosing(102, 160, 120);
        EXPECT_EQ(standIn.eventsWithCode(eventFullScreenToggle).size(), 1u);
        // The mark is read from the view's own popup after it has closed: set after the first
        // round, cleared after the second.
        const int flags = menuGetItemState(state()->draw.popup, 102);
        EXPECT_EQ((flags & menuItemChecked) != 0, round == 0) << round;
    }
}

TEST_F(MapViewCommands, extraEntryWithoutAMapSendsNothing) {
    // The property holds just the address of the description, so it and its arrays must live until
    // the menu has been opened; static storage sees to that.
    static const char* labels[] = {"Calibrate"};
    static const int ids[] = {2201};
    static const orvik::MenuDescription menu{nullptr, labels, ids, 1};
    put("tavloMenu", reinterpret_cast<KalmoWord>(&menu));
    standIn.clearRecords();
    // Extra entries appear in the popup under their id plus 1000, which keeps them apart from the
    // view's own commands such as 102. The event carries the id without the offset.
    longPressChoosing(1000 + 2201, 160, 120);
    EXPECT_TRUE(standIn.eventsWithCode(eventItemMenuEntry).empty());
    EXPECT_EQ(menuGetItemCount(state()->draw.popup), 7) << "the extra entry is taken out again";

    ASSERT_EQ(loadPicture(writeSolidBmp("grey.bmp", 64, 32, Rgb{90, 90, 90})), 0);
    ASSERT_TRUE(settle());
    // Brings the map to the middle of the view, so that the press below lands on it.
    send(eventJumpToMap, maps().at(0)->item);
    standIn.clearRecords();
    longPressChoosing(1000 + 2201, 161, 121);
    const auto sent = standIn.eventsWithCode(eventItemMenuEntry);
    ASSERT_EQ(sent.size(), 1u);
}

// The entries for the pressed point come after the map's and act where no map lies too: the
// event then names no item, and over a map it names the map's.
TEST_F(MapViewCommands, anywhereEntriesActWithAndWithoutAMap) {
    static const char* mapLabels[] = {"Calibrate"};
    static const int mapIds[] = {2201};
    static const orvik::MenuDescription mapMenu{nullptr, mapLabels, mapIds, 1};
    static const char* anywhereLabels[] = {"Record Track", "Mark Position"};
    static const int anywhereIds[] = {2301, 2302};
    static const orvik::MenuDescription anywhereMenu{nullptr, anywhereLabels, anywhereIds, 2};
    put("tavloMenu", reinterpret_cast<KalmoWord>(&mapMenu));
    put(orvik::config::tavloAnywhereMenu, reinterpret_cast<KalmoWord>(&anywhereMenu));
    standIn.clearRecords();
    longPressChoosing(1000 + 2302, 160, 120);
    auto sent = standIn.eventsWithCode(eventItemMenuEntry);
    ASSERT_EQ(sent.size(), 1u) << "Mark Position over no map";
    EXPECT_EQ(sent[0].item, 0);
    EXPECT_EQ(sent[0].command, 2302);
    EXPECT_EQ(sent[0].x, 160);
    EXPECT_EQ(sent[0].y, 120);
    // The records are not cleared before this press, so the one event counted next is still that
    // of Mark Position.
    longPressChoosing(1000 + 2201, 160, 120);
    EXPECT_EQ(standIn.eventsWithCode(eventItemMenuEntry).size(), 1u) << "Calibrate needs a map";
    EXPECT_EQ(menuGetItemCount(state()->draw.popup), 7) << "all extra entries are taken out";

    ASSERT_EQ(loadPicture(writeSolidBmp("grey.bmp", 64, 32, Rgb{90, 90, 90})), 0);
    ASSERT_TRUE(settle());
    send(eventJumpToMap, maps().at(0)->item);
    standIn.clearRecords();
    longPressChoosing(1000 + 2301, 161, 121);
    sent = standIn.eventsWithCode(eventItemMenuEntry);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].item, maps().at(0)->item);
    EXPECT_EQ(sent[0].command, 2301);
}

TEST_F(MapViewCommands, autoScrollMovesUntilStopped) {
    const std::int64_t x = originX();
    // Payload 0 starts the scrolling and 1 stops it. Waiting for 20 pixels proves at least two
    // steps, so that a single shift does not pass for auto-scroll.
    send(eventScrollLeft, 0);
    EXPECT_TRUE(
        standIn.waitUntil([&](const orvik_standin::StandIn&) { return originX() <= x - 20; }));
    send(eventScrollLeft, 1);
    // Read right after the stop: no step may follow once send has returned. The pause gives a
    // thread that is still running time to show itself.
    const std::int64_t stopped = originX();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(originX(), stopped);
    EXPECT_EQ((x - stopped) % 10, 0) << "ten pixels a step";
}

TEST_F(MapViewCommands, scrollingNeedsItsPermission) {
    // This set lacks the scrolling bit.
    put("tavloAllowedActions", 2);
    const std::int64_t x = originX();
    send(eventScrollRight, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(originX(), x);
    // Stronger than the unchanged origin: the refusal comes before a thread is started.
    EXPECT_EQ(state()->scrollThread, nullptr);
}

} // namespace
} // namespace tavlo_test
