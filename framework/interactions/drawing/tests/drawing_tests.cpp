// The drawing interaction: levels and their order, areas that filter the drawers, redraws.
#include "drawing_fixture.h"
#include "interaction_record.h"

namespace drawing_test {
namespace {

using Calls = std::vector<std::string>;

// Drives a drawing instance through its performers' tables and compares the journal that the
// recording handlers fill. A drawer joins the walk by setting a level or an area. The host's draw
// then goes from the highest level down to level 0 and, within a level, from the latest set to the
// earliest, skipping drawers whose area misses the drawn one. Redraw requests travel the other
// way, from a drawer to the host's handler. Calls accumulate in the journal, so several tests
// clear it between draws.
TEST(DrawingInteraction, RecordHasTwoRolesOneHostAnyDrawers) {
    Interaction* interaction = drawingInteractionInit();
    // The helper's own fatal failures would only leave the helper; this wrapper ends the test too,
    // so a bad record is not used below. In the limits, 1 admits a single host and -1 sets no
    // bound on drawers.
    ASSERT_NO_FATAL_FAILURE(
        kalmo_test_support::expectInteractionRecord(interaction, "drawing", {1, -1}));
    // Zero and negative words give null instead of an instance, which leaves only the record
    // itself to free.
    EXPECT_EQ(interaction->produce(interaction, 0), nullptr);
    EXPECT_EQ(interaction->produce(interaction, -2), nullptr);
    std::free(interaction);
}

TEST_F(DrawingTest, GenerateWritesTheFrameworkEntriesOnly) {
    EXPECT_NE(hostTable.draw, nullptr);
    // The handler the fixture stored before generating is still there: generating fills in the
    // framework's entries and leaves the participant's own handler alone.
    EXPECT_EQ(hostTable.redrawRequestHandler, recordRedraw);
    Performer* drawer = addDrawer("a");
    DrawingDrawerTable* table = drawerTable(drawer);
    EXPECT_NE(table->setArea, nullptr);
    EXPECT_NE(table->setLevel, nullptr);
    EXPECT_NE(table->redrawRequest, nullptr);
    EXPECT_EQ(table->drawHandler, recordDraw);
    auto* data = static_cast<DrawingPerformerData*>(drawer->data);
    // A drawer is generated without a host table, so code that reads this data must expect a null
    // host.
    EXPECT_EQ(data->host, nullptr);
    EXPECT_STREQ(drawer->name, "a");
    EXPECT_EQ(drawer->instance, instance);
}

TEST_F(DrawingTest, LevelsOutsideTheInstanceAreRefusedAndTheHostIsTold) {
    struct Case {
        int level;
        int result;
    };
    // The instance has two levels, so 0 and 1 pass while 2 is the first value refused.
    const Case cases[] = {{0, 0}, {1, 0}, {2, -5}, {-1, -5}, {1000, -5}};
    Performer* drawer = addDrawer("a");
    for (const Case& c : cases) {
        journal.calls.clear();
        EXPECT_EQ(drawerTable(drawer)->setLevel(drawer, c.level), c.result) << c.level;
        // A refusal reaches the host as one entry naming the drawer; an accepted level must leave
        // the journal empty.
        const Calls told = c.result ? Calls{"level refused a"} : Calls{};
        EXPECT_EQ(journal.calls, told) << c.level;
    }
}

TEST_F(DrawingTest, LevelOneDrawsFirstAndLevelZeroLast) {
    Performer* front = addDrawer("front");
    Performer* back = addDrawer("back");
    GeometryRecord frontArea = screenRectangle(0, 0, 100, 100);
    GeometryRecord backArea = screenRectangle(50, 50, 200, 200);
    // The front drawer is set up first, so only the levels can put it last.
    ASSERT_EQ(drawerTable(front)->setArea(front, &frontArea.header), 0);
    ASSERT_EQ(drawerTable(front)->setLevel(front, 0), 0);
    ASSERT_EQ(drawerTable(back)->setArea(back, &backArea.header), 0);
    ASSERT_EQ(drawerTable(back)->setLevel(back, 1), 0);
    // Covers both drawers' areas, so the area filter drops neither and only the order is tested.
    GeometryRecord all = screenRectangle(0, 0, 239, 319);
    EXPECT_EQ(draw(&all.header), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw back", "draw front"}));
}

TEST_F(DrawingTest, WithinALevelTheLatestSetDrawsFirst) {
    Performer* a = addDrawer("a");
    Performer* b = addDrawer("b");
    Performer* c = addDrawer("c");
    // All three share level 1 and are set in the order a, b, c, which the walk reverses to c, b,
    // a.
    for (Performer* drawer : {a, b, c}) ASSERT_EQ(drawerTable(drawer)->setLevel(drawer, 1), 0);
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw c", "draw b", "draw a"}));

    // Setting a level again moves the drawer to the end of that level: drawn first.
    ASSERT_EQ(drawerTable(a)->setLevel(a, 1), 0);
    journal.calls.clear();
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw a", "draw c", "draw b"}));
}

// Drawer b sets an area but no level and still takes part in the walk, drawn before a, which is on
// level 0.
TEST_F(DrawingTest, ANewAreaEntersTheTopLevelBehindEverything) {
    Performer* a = addDrawer("a");
    Performer* b = addDrawer("b");
    GeometryRecord area = screenRectangle(0, 0, 10, 10);
    ASSERT_EQ(drawerTable(a)->setLevel(a, 0), 0);
    ASSERT_EQ(drawerTable(b)->setArea(b, &area.header), 0);
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw b", "draw a"}));
}

TEST_F(DrawingTest, OnlyDrawersWhoseAreaMeetsTheDrawnAreaDraw) {
    Performer* left = addDrawer("left");
    Performer* right = addDrawer("right");
    // Without an area there is nothing to filter by, so this drawer is expected for each drawn
    // area below.
    Performer* everywhere = addDrawer("everywhere"); // a level, no area
    Performer* absent = addDrawer("absent");         // never set an area or a level
    (void)absent;
    GeometryRecord leftArea = screenRectangle(0, 0, 99, 99);
    GeometryRecord rightArea = screenRectangle(100, 0, 199, 99);
    ASSERT_EQ(drawerTable(left)->setArea(left, &leftArea.header), 0);
    ASSERT_EQ(drawerTable(left)->setLevel(left, 0), 0);
    ASSERT_EQ(drawerTable(right)->setArea(right, &rightArea.header), 0);
    ASSERT_EQ(drawerTable(right)->setLevel(right, 0), 0);
    ASSERT_EQ(drawerTable(everywhere)->setLevel(everywhere, 1), 0);

    struct Case {
        GeometryRecord area;
        Calls drawn;
    };
    // Edges count as part of an area. The rectangle from 99,99 to 100,100 touches left in its
    // corner 99,99 and right in 100,99, so both draw. The one from 90 to 110 covers x 90 to 99 of
    // left and 100 to 110 of right. On level 0, right comes before left because it was set later.
    const Case cases[] = {
        {screenRectangle(10, 10, 20, 20), {"draw everywhere", "draw left"}},
        {screenRectangle(150, 50, 160, 60), {"draw everywhere", "draw right"}},
        {screenRectangle(90, 0, 110, 10), {"draw everywhere", "draw right", "draw left"}},
        {screenRectangle(99, 99, 100, 100), {"draw everywhere", "draw right", "draw left"}},
        {screenRectangle(300, 300, 400, 400), {"draw everywhere"}},
    };
    for (const Case& c : cases) {
        journal.calls.clear();
        journal.areas.clear();
        EXPECT_EQ(draw(&c.area.header), 0);
        // The first coordinate differs in each case (10, 150, 90, 99, 300), so printing it tells
        // which one failed.
        EXPECT_EQ(journal.calls, c.drawn) << geometryGetScalar(&c.area.header, 0);
        // Handlers get the very pointer passed to draw, not a copy and not the overlap with their
        // own area.
        for (const GeometryObject* given : journal.areas) EXPECT_EQ(given, &c.area.header);
    }
    // A null area draws every drawer that declared itself.
    journal.calls.clear();
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw everywhere", "draw right", "draw left"}));
}

TEST_F(DrawingTest, AnAreaThatMeetsNoDrawerCallsNoHandler) {
    Performer* a = addDrawer("a");
    GeometryRecord area = screenRectangle(0, 0, 10, 10);
    ASSERT_EQ(drawerTable(a)->setArea(a, &area.header), 0);
    // A point serves as the drawn area as well as a rectangle does, and reaching nobody still
    // counts as success.
    GeometryPointRecord far = screenPoint(500, 500);
    EXPECT_EQ(draw(&far.header), 0);
    EXPECT_TRUE(journal.calls.empty());
}

// The instance refers to the caller's record rather than to a copy of it, so the record has to
// stay alive for as long as it is set as an area.
TEST_F(DrawingTest, AnAreaChangedInPlaceIsFollowed) {
    Performer* a = addDrawer("a");
    GeometryRecord area = screenRectangle(0, 0, 10, 10);
    ASSERT_EQ(drawerTable(a)->setArea(a, &area.header), 0);
    GeometryPointRecord probe = screenPoint(50, 50);
    EXPECT_EQ(draw(&probe.header), 0);
    EXPECT_TRUE(journal.calls.empty());
    // Scalars 2 and 3 are the far corner. Moving it from 10,10 to 60,60 brings the probe at 50,50
    // inside without another setArea call.
    geometrySetScalar(&area.header, 2, 60);
    geometrySetScalar(&area.header, 3, 60);
    EXPECT_EQ(draw(&probe.header), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw a"}));
}

TEST_F(DrawingTest, ADeletedDrawerNoLongerDraws) {
    Performer* stays = addDrawer("stays");
    Performer* leaves = addDrawer("leaves");
    ASSERT_EQ(drawerTable(stays)->setLevel(stays, 0), 0);
    ASSERT_EQ(drawerTable(leaves)->setLevel(leaves, 0), 0);
    // Taking the record out of the fixture's list leaves this test as its owner, and keeps the
    // drawer's tables alive until the test ends.
    std::unique_ptr<Drawer> leaving = std::move(participants.back());
    participants.pop_back();
    ASSERT_EQ(deleteDrawingPerformer(instance, leaving->performer), 0);
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw stays"}));
    EXPECT_EQ(deleteDrawingPerformer(instance, nullptr), -5);
}

// A drawer that moves itself while it is drawn must not disturb the walk it is part of.
int drawAndMoveToTheFront(Performer* drawer, const GeometryObject* area) {
    recordDraw(drawer, area);
    // The result of setLevel becomes the handler's result, and the call is made while draw is
    // still running.
    return static_cast<DrawingPerformerData*>(drawer->data)->drawer->setLevel(drawer, 0);
}

// In the first draw the mover is met on level 1 and moves to level 0, which the walk has yet to
// reach. It must not be met a second time there, so one entry for each drawer is expected.
TEST_F(DrawingTest, ADrawHandlerMayChangeLevelsOfItsOwnInstance) {
    Performer* mover = addDrawer("mover");
    Performer* other = addDrawer("other");
    drawerTable(mover)->drawHandler = drawAndMoveToTheFront;
    ASSERT_EQ(drawerTable(other)->setLevel(other, 0), 0);
    ASSERT_EQ(drawerTable(mover)->setLevel(mover, 1), 0);
    EXPECT_EQ(draw(nullptr), 0);
    EXPECT_EQ(journal.calls, (Calls{"draw mover", "draw other"}));
    // The mover is now at the end of level 0, in front of the other.
    journal.calls.clear();
    EXPECT_EQ(draw(nullptr), 0);
    // The order is the same as before for another reason: both are on level 0 now and the mover
    // was set last.
    EXPECT_EQ(journal.calls, (Calls{"draw mover", "draw other"}));
}

TEST_F(DrawingTest, RedrawRequestsReachTheHostWithTheirArea) {
    Performer* a = addDrawer("a");
    GeometryRecord area = screenRectangle(5, 6, 7, 8);
    journal.redrawAnswer = 42;
    // The host's answer comes back to the drawer unchanged, and a null area is passed on as null.
    EXPECT_EQ(drawerTable(a)->redrawRequest(a, &area.header), 42);
    EXPECT_EQ(drawerTable(a)->redrawRequest(a, nullptr), 42);
    EXPECT_EQ(journal.calls, (Calls{"redraw", "redraw"}));
    EXPECT_EQ(journal.areas, (std::vector<const GeometryObject*>{&area.header, nullptr}));
}

// Whether the instance lock was held while the host handled a redraw: unlocking a mutex
// that the caller does not hold fails, so the probe never blocks.
InteractionInstance* probedInstance = nullptr;
// Stays at -1 until the probe runs, which tells a handler that was not called from one called
// without the lock.
int lockHeldInHandler = -1;
int probeTheLock(Performer*, const GeometryObject*) {
    lockHeldInHandler = unlockMutex(probedInstance->mutex) != 0;
    // In the held case the probe has just released the mutex, so it takes it again before going
    // back to a caller that still counts on holding it.
    if (lockHeldInHandler) lockMutex(probedInstance->mutex);
    return 1;
}

TEST_F(DrawingTest, TheHostHandlesARedrawRequestOutsideTheLock) {
    Performer* a = addDrawer("a");
    probedInstance = instance;
    hostTable.redrawRequestHandler = probeTheLock;
    // The answer 1 comes from the probe itself and so proves that it ran.
    EXPECT_EQ(drawerTable(a)->redrawRequest(a, nullptr), 1);
    EXPECT_EQ(lockHeldInHandler, 0);
}

TEST_F(DrawingTest, RedrawRequestsWithoutAHostOrItsHandlerDoNothing) {
    Performer* a = addDrawer("a");
    hostTable.redrawRequestHandler = nullptr;
    EXPECT_EQ(drawerTable(a)->redrawRequest(a, nullptr), 0);
    // With the handler back in place, the second zero can only come from the missing host.
    hostTable.redrawRequestHandler = recordRedraw;
    ASSERT_EQ(unregisterPerformer(instance, 0, host), 0);
    // An answer other than 0 makes sure that the zero below is not the recorder's own reply.
    journal.redrawAnswer = 42;
    EXPECT_EQ(drawerTable(a)->redrawRequest(a, nullptr), 0);
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(DrawingTest, OneHostAtATime) {
    Performer* second = generateDrawingPerformer(instance, "second", 0, &hostTable, nullptr);
    ASSERT_NE(second, nullptr);
    // The fixture's host already fills role 0, whose limit is one. The refused performer was not
    // registered anywhere, so it can be deleted directly.
    EXPECT_EQ(registerPerformer(instance, 0, second), -7);
    EXPECT_EQ(deleteDrawingPerformer(instance, second), 0);
}

} // namespace
} // namespace drawing_test
