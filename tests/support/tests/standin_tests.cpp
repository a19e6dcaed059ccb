// The stand-in shell: its roles, a missing plug-in, and a test plug-in joined, driven, saved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "standin.h"

namespace {

using orvik_standin::Kind;
using orvik_standin::StandIn;

// Builds a two-scalar screen record, x in scalar 0 and y in scalar 1. The kind decides whether the
// pair means a point or a size, so the fixture makes both with it. The record is returned by
// value, and the caller keeps it alive wherever its header's address is passed on.
GeometryPointRecord screenPair(int kind, int x, int y) {
    GeometryPointRecord record{};
    geometryInitObject(&record.header, kind, geometryTypeScreen);
    geometrySetScalar(&record.header, 0, x);
    geometrySetScalar(&record.header, 1, y);
    return record;
}

// One expected registration: the performer found under this role of this instance must carry this
// name.
struct RoleCase {
    Kind kind;
    int role;
    const char* performerName;
};

// Checks each listed role for the expected name and for exactly one holder. A performer may hold
// two roles, as in logging 1 and 2, and then has a row for each.
TEST(StandIn, TakesTheShellsRoles) {
    StandIn standIn;
    ASSERT_TRUE(standIn.ok());
    const RoleCase cases[] = {
        {Kind::logging, 0, "LoggingUtilities"},
        {Kind::logging, 1, "AppMainLoggingPerformer"},
        {Kind::logging, 2, "AppMainLoggingPerformer"},
        {Kind::control, 0, "AppMainComponentCtrlAndConfPerformer"},
        {Kind::control, 2, "ComponentUtilities"},
        {Kind::drawing, 0, "AppMainDrawingPerformer"},
        {Kind::events, 0, "AppMainEventDistributionPerformer"},
        {Kind::events, 1, "AppMainEventDistributionPerformer"},
        {Kind::sharing, 2, "AppMainDataTransportBySharingPerformer"},
        {Kind::passing, 2, "AppMainDataTransportByPassingPerformer"},
        {Kind::persistence, 0, "AppMainPersistencePerformer"},
    };
    for (const RoleCase& c : cases) {
        InteractionInstance* instance = standIn.instance(c.kind);
        ASSERT_NE(instance, nullptr);
        EXPECT_STREQ(instance->interaction->name, orvik_standin::interactionName(c.kind));
        Performer* performer = getSomePerformer(instance, c.role);
        ASSERT_NE(performer, nullptr) << c.performerName;
        EXPECT_STREQ(performer->name, c.performerName);
        EXPECT_EQ(getNumberOfPerformers(instance, c.role), 1) << c.performerName;
    }
    // These two roles are for components: loading fills control role 1 and a participant's join
    // fills persistence role 2, so both are empty before any load.
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::control), 1), 0);
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::persistence), 2), 0);
    EXPECT_EQ(getSomePerformer(standIn.instance(Kind::persistence), 1), standIn.memoryDevice());
}

TEST(StandIn, DrawingAndEventListsHaveTwoLevels) {
    StandIn standIn;
    ASSERT_TRUE(standIn.ok());
    // The state words differ in shape: drawing's leads to a DrawingState that holds the list,
    // while the events word is itself the list.
    auto* drawing = reinterpret_cast<DrawingState*>(standIn.instance(Kind::drawing)->stateWord);
    auto* events = reinterpret_cast<GeometryList*>(standIn.instance(Kind::events)->stateWord);
    int name = 0;
    // The address of a live local serves as a key that no registered performer can share.
    const KalmoWord probe = reinterpret_cast<KalmoWord>(&name);
    for (GeometryList* list : {drawing->areas, events}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(geometryListSetLevel(list, probe, 0, 0), 0);
        EXPECT_EQ(geometryListSetLevel(list, probe, 1, 0), 0);
        // Levels 0 and 1 were accepted just above, so the refusal of 2 is what shows that the list
        // has exactly two levels.
        EXPECT_EQ(geometryListSetLevel(list, probe, 2, 0), -5);
        geometryListRemove(list, probe);
    }
}

TEST(StandIn, MissingPluginIsRefused) {
    StandIn standIn;
    ASSERT_TRUE(standIn.ok());
    Performer* component = nullptr;
    EXPECT_EQ(standIn.load("NoSuchPlugin", &component), -6);
    EXPECT_EQ(component, nullptr);
}

class StandInWithPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standIn.ok());
        const ComponentConfigPair pairs[] = {
            {"viewerPosition", reinterpret_cast<KalmoWord>(&position.header)},
            {"viewerSize", reinterpret_cast<KalmoWord>(&size.header)},
            {"viewerHide", 1},
        };
        // The 3 is the length of the pairs array and must change with it. A failed ASSERT in SetUp
        // keeps the test body from running.
        ASSERT_EQ(standIn.load("TestPlugin", &component, pairs, 3), 0);
        ASSERT_NE(component, nullptr);
    }

    // Joins under the roles the plug-in offers and expects 0 for every registration. Control is
    // left out because loading already registers the component there.
    void joinAll() {
        for (Kind kind : {Kind::logging, Kind::drawing, Kind::events, Kind::persistence}) {
            orvik_standin::JoinOutcome joined = standIn.join(component, kind);
            ASSERT_NE(joined.performer, nullptr) << orvik_standin::interactionName(kind);
            for (int answer : joined.registrations) EXPECT_EQ(answer, 0);
        }
    }

    GeometryPointRecord position = screenPair(geometryKindPoint, 10, 20);
    GeometryPointRecord size = screenPair(geometryKindSize, 60, 80);
    StandIn standIn;
    Performer* component = nullptr;
};

TEST_F(StandInWithPlugin, LoadConfiguresAndRegisters) {
    EXPECT_EQ(getSomePerformer(standIn.instance(Kind::control), 1), component);
    EXPECT_EQ(componentGetConfig(component, 0, "viewerHide"), 1);
    EXPECT_EQ(standIn.getConfig(component, "viewerHide"), 1);
    EXPECT_EQ(standIn.putConfig(component, "viewerHide", 0), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "viewerHide"), 0);
}

TEST_F(StandInWithPlugin, JoinsWithOfferedOrExplicitRoles) {
    orvik_standin::JoinOutcome offered = standIn.join(component, Kind::persistence);
    ASSERT_NE(offered.performer, nullptr);
    EXPECT_EQ(offered.roles, (std::vector<int>{2, 1}));
    // The profile device role holds any number; both registrations stand.
    EXPECT_EQ(offered.registrations, (std::vector<int>{0, 0}));
    EXPECT_STREQ(offered.performer->name, "testPluginPersistence");

    orvik_standin::JoinOutcome events = standIn.join(component, Kind::events, {1});
    ASSERT_NE(events.performer, nullptr);
    EXPECT_EQ(events.roles, (std::vector<int>{1}));
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::events), 0), 1);
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::events), 1), 2);

    // The plug-in takes no part in passing: the join is refused, nothing is registered.
    orvik_standin::JoinOutcome passing = standIn.join(component, Kind::passing);
    EXPECT_EQ(passing.performer, nullptr);
    EXPECT_TRUE(passing.registrations.empty());
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::passing), 0), 0);
}

// The steps build on each other: the draw and event counts run on through the whole test, so a
// step put in between shifts the numbers expected later.
TEST_F(StandInWithPlugin, StartDrawEventsAndUnloadEndToEnd) {
    joinAll();
    ASSERT_EQ(standIn.startComponent(component), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "sawDegPerPxl"),
              reinterpret_cast<KalmoWord>(&standIn.degreesPerPixel()));
    // An inch is 25.4 mm, so a pixel is 25.4 / 96 = 0.2646 mm; the factor 0.001 turns that into
    // metres.
    EXPECT_EQ(standIn.degreesPerPixel(), geometryConvertDistanceToDegree(25.4 / 96 * 0.001));
    ASSERT_EQ(standIn.notifications().size(), 1u);
    EXPECT_EQ(standIn.notifications()[0].component, component);
    EXPECT_EQ(standIn.notifications()[0].word, 7);

    ASSERT_EQ(standIn.draw(nullptr), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "drawCount"), 1);
    // An area away from the plug-in's (10,20)-(69,99) leaves it out.
    GeometryRecord away{};
    geometryInitObject(&away.header, geometryKindRectangle, geometryTypeScreen);
    const int corners[] = {200, 200, 210, 210};
    for (int i = 0; i < 4; ++i) geometrySetScalar(&away.header, i, corners[i]);
    ASSERT_EQ(standIn.draw(&away.header), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "drawCount"), 1);

    // Drops what starting and drawing recorded, so the exact counts below cover only the events
    // distributed from here on.
    standIn.clearRecords();
    ASSERT_EQ(standIn.distribute(eventOpenMapDialog, 0), 0);
    std::vector<orvik_standin::RecordedEvent> cancelled =
        standIn.eventsWithCode(eventDialogCancelled);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].sender, reinterpret_cast<KalmoWord>(component));
    EXPECT_EQ(cancelled[0].eventClass, eventClassOrvik);
    // The stand-in, registered first, gets its own event before the plug-in answers it.
    std::vector<orvik_standin::RecordedEvent> all = standIn.events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code, eventOpenMapDialog);
    EXPECT_EQ(all[0].sender, reinterpret_cast<KalmoWord>(standIn.eventPerformer()));
    EXPECT_EQ(all[1].code, eventDialogCancelled);

    // The plug-in answers by asking for a redraw of its own area alone. The corners are inclusive:
    // 10 + 60 - 1 = 69 and 20 + 80 - 1 = 99.
    ASSERT_EQ(standIn.distribute(eventScaleStepUp, 0), 0);
    std::vector<orvik_standin::RecordedArea> redraws = standIn.redrawRequests();
    ASSERT_EQ(redraws.size(), 1u);
    EXPECT_FALSE(redraws[0].whole);
    EXPECT_EQ(redraws[0].kind, geometryKindRectangle);
    EXPECT_EQ(redraws[0].scalarType, geometryTypeScreen);
    EXPECT_EQ(std::vector<std::int64_t>(redraws[0].scalars, redraws[0].scalars + 4),
              (std::vector<std::int64_t>{10, 20, 69, 99}));

    // The plug-in counted its own answer 18; per-area events reach it only where it lies.
    const KalmoWord counted = componentGetConfig(component, 0, "eventCount");
    EXPECT_EQ(counted, 1);
    ASSERT_EQ(standIn.distributePerArea(eventMenuCommand, 100, &away.header), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "eventCount"), counted);
    // A null area stands for everywhere, so this event does reach the plug-in and the count goes
    // from 1 to 2.
    ASSERT_EQ(standIn.distributePerArea(eventMenuCommand, 100, nullptr), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "eventCount"), counted + 1);

    ASSERT_EQ(standIn.unload(component), 0);
    // The component is still asked after the unload, so its pointer has to go on answering at this
    // point.
    EXPECT_EQ(componentGetConfig(component, 0, "stopCount"), 1);
    EXPECT_EQ(getNumberOfPerformers(standIn.instance(Kind::control), 1), 0);
}

TEST_F(StandInWithPlugin, ProfileRoundTripThroughTheMemoryDevice) {
    // Joining in role 2 alone makes the plug-in a participant and leaves the memory device as the
    // only profile device.
    ASSERT_NE(standIn.join(component, Kind::persistence, {2}).performer, nullptr);
    // Nothing has been saved to this location yet, so the restore fails; the check further down
    // shows that the plug-in's flag stayed 0.
    EXPECT_EQ(standIn.restoreProfile(standIn.memoryDevice(), "file:/nowhere.txt"), -9);

    ASSERT_EQ(standIn.saveProfile(standIn.memoryDevice(), "file:/orvik.txt"), 0);
    EXPECT_EQ(standIn.savedSections("file:/orvik.txt"),
              (std::map<std::string, std::string>{{"testPluginPersistence", "testPluginState"}}));

    EXPECT_EQ(componentGetConfig(component, 0, "restored"), 0);
    ASSERT_EQ(standIn.restoreProfile(standIn.memoryDevice(), "file:/orvik.txt"), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "restored"), 1);

    // Restoring a text other than the plug-in's own still returns 0, but its flag falls back from
    // 1 to 0, so the flag follows the latest restore.
    standIn.setSavedSections("file:/other.txt", {{"testPluginPersistence", "somethingElse"}});
    ASSERT_EQ(standIn.restoreProfile(standIn.memoryDevice(), "file:/other.txt"), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "restored"), 0);
}

TEST_F(StandInWithPlugin, WaitUntilSeesRecordsFromAnotherThread) {
    joinAll();
    ASSERT_EQ(standIn.startComponent(component), 0);
    // The predicate below wants exactly one redraw request, so earlier ones must be gone before
    // the thread starts.
    standIn.clearRecords();
    KalmoThread* thread = createThread(
        [](KalmoWord argument) {
            return reinterpret_cast<StandIn*>(argument)->distribute(eventScaleStepUp, 0);
        },
        reinterpret_cast<KalmoWord>(&standIn));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(startThread(thread), 0);
    // EXPECT rather than ASSERT lets the test go on to wait for the thread even when the bound
    // runs out.
    EXPECT_TRUE(standIn.waitUntil([](const StandIn& s) { return s.redrawRequests().size() == 1; }));
    KalmoThread* threads[] = {thread};
    EXPECT_EQ(waitThreadTermination(-1, 1, threads), 0);
    deleteThread(thread);
}

} // namespace
