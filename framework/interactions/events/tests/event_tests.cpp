// Event distribution: receivers in order, distribution per area and level, nested events.
#include "event_fixture.h"
#include "interaction_record.h"

namespace event_test {
namespace {

using Names = std::vector<std::string>;

// Checks who gets an event and in what order. Plain distribution follows the registration order of
// role 1, whereas distribution per area visits only receivers that set an area or a level, from
// level 0 upwards. Handlers run inside the distribute call, so the journal is complete when the
// call returns, and events sent from a handler are nested in it.
TEST(EventsInteraction, RecordHasThreeUnlimitedRoles) {
    Interaction* interaction = eventDistributionInteractionInit();
    ASSERT_NO_FATAL_FAILURE(kalmo_test_support::expectInteractionRecord(
        interaction, "eventDistribution", {-1, -1, -1}));
    EXPECT_EQ(interaction->produce(interaction, 0), nullptr);
    std::free(interaction);
}

TEST_F(EventsTest, GenerateWritesTheFrameworkEntriesOnly) {
    EventDistributionSenderTable sender{};
    EventDistributionReceiverTable receiver{};
    receiver.eventHandler = recordEvent;
    // The performer is not registered in a role, so it can be deleted below without being
    // unregistered first.
    Performer* performer = generateEventDistributionPerformer(instance, "p", 9, &sender, &receiver);
    ASSERT_NE(performer, nullptr);
    EXPECT_NE(sender.distribute, nullptr);
    EXPECT_NE(sender.distributePerArea, nullptr);
    EXPECT_NE(receiver.setArea, nullptr);
    EXPECT_NE(receiver.setLevel, nullptr);
    EXPECT_EQ(receiver.eventHandler, recordEvent);
    EXPECT_EQ(dataOf(performer)->sender, &sender);
    EXPECT_EQ(dataOf(performer)->receiver, &receiver);
    EXPECT_EQ(performer->context, 9);
    EXPECT_EQ(deleteEventDistributionPerformer(instance, performer), 0);
    EXPECT_EQ(deleteEventDistributionPerformer(instance, nullptr), -5);
}

TEST_F(EventsTest, EveryReceiverGetsTheEventInRegistrationOrderTheSenderIncluded) {
    Performer* shell = addParticipant("shell");
    addParticipant("map view");
    addParticipant("listener", {1});
    // In role 0 alone, the talker may send but is not among the receivers, so it is missing from
    // the expected names.
    addParticipant("talker", {0});
    Event event{reinterpret_cast<KalmoWord>(shell), eventClassOrvik, eventMenuCommand, 100};
    EXPECT_EQ(distribute(shell, &event), 0);
    EXPECT_EQ(journal.receivers(), (Names{"shell", "map view", "listener"}));
    // All receivers see the sender's own event object rather than a copy.
    for (const Delivery& delivery : journal.deliveries) EXPECT_EQ(delivery.event, &event);
}

TEST_F(EventsTest, AnEventWithoutReceiversReturnsNormally) {
    Performer* talker = addParticipant("talker", {0});
    Event event{0, eventClassOrvik, eventTitleOk, 0};
    EXPECT_EQ(distribute(talker, &event), 0);
    GeometryRecord area = screenRectangle(0, 0, 10, 10);
    // No receiver has set an area or a level, so the list is empty, which is a normal result and
    // not a failure.
    EXPECT_EQ(distributePerArea(talker, &event, &area.header), 0);
    EXPECT_TRUE(journal.deliveries.empty());
}

TEST_F(EventsTest, LevelsOutsideTheInstanceAreRefused) {
    struct Case {
        int level;
        int result;
    };
    // Two levels make 1 the last valid one.
    const Case cases[] = {{0, 0}, {1, 0}, {2, -5}, {-1, -5}};
    Performer* receiver = addParticipant("receiver");
    for (const Case& c : cases) EXPECT_EQ(setLevel(receiver, c.level), c.result) << c.level;
}

// Within level 0, front comes before overlay because it was set earlier. This is the reverse of
// drawing, where the latest set and the highest level come first.
TEST_F(EventsTest, PerAreaGoesToTheReceiversWhoseAreaMeetsItLevelZeroFirst) {
    Performer* shell = addParticipant("shell");     // never declares itself
    Performer* back = addParticipant("back");       // level 1, large area
    Performer* front = addParticipant("front");     // level 0, small area
    Performer* overlay = addParticipant("overlay"); // level 0, no area
    GeometryRecord backArea = screenRectangle(0, 0, 239, 319);
    GeometryRecord frontArea = screenRectangle(0, 0, 59, 79);
    ASSERT_EQ(setArea(back, &backArea.header), 0);
    ASSERT_EQ(setLevel(back, 1), 0);
    ASSERT_EQ(setArea(front, &frontArea.header), 0);
    ASSERT_EQ(setLevel(front, 0), 0);
    // Overlay has a level but no area, so no drawn area can exclude it.
    ASSERT_EQ(setLevel(overlay, 0), 0);

    struct Case {
        GeometryRecord area;
        Names reached;
    };
    // The area at 100 to 110 lies beyond front, which ends at 59,79, but inside back. The one at
    // 500 to 600 misses both and leaves only overlay.
    const Case cases[] = {
        {screenRectangle(10, 10, 20, 20), {"front", "overlay", "back"}},
        {screenRectangle(100, 100, 110, 110), {"overlay", "back"}},
        {screenRectangle(500, 500, 600, 600), {"overlay"}},
    };
    Event event{0, eventClassOrvik, eventStylus, 0};
    for (const Case& c : cases) {
        journal.deliveries.clear();
        EXPECT_EQ(distributePerArea(shell, &event, &c.area.header), 0);
        EXPECT_EQ(journal.receivers(), c.reached) << geometryGetScalar(&c.area.header, 0);
    }
    // A null area reaches everyone who declared an area or a level, still not the shell.
    journal.deliveries.clear();
    EXPECT_EQ(distributePerArea(shell, &event, nullptr), 0);
    EXPECT_EQ(journal.receivers(), (Names{"front", "overlay", "back"}));
    // The plain distribution reaches the shell too.
    journal.deliveries.clear();
    EXPECT_EQ(distribute(shell, &event), 0);
    // Levels play no part here: back comes before front because it was registered first.
    EXPECT_EQ(journal.receivers(), (Names{"shell", "back", "front", "overlay"}));
}

TEST_F(EventsTest, PerAreaWithAnAreaThatMeetsNobodyCallsNoHandler) {
    Performer* a = addParticipant("a");
    GeometryRecord area = screenRectangle(0, 0, 10, 10);
    ASSERT_EQ(setArea(a, &area.header), 0);
    GeometryRecord elsewhere = screenRectangle(20, 20, 30, 30);
    Event event{0, eventClassOrvik, eventStylus, 0};
    EXPECT_EQ(distributePerArea(a, &event, &elsewhere.header), 0);
    EXPECT_TRUE(journal.deliveries.empty());
}

TEST_F(EventsTest, ADeletedReceiverGetsNoPerAreaEvent) {
    Performer* sender = addParticipant("sender", {0});
    Performer* leaving = addParticipant("leaving");
    ASSERT_EQ(setLevel(leaving, 0), 0);
    // Moves ownership from the fixture to this test, so the receiver's tables last until the test
    // ends.
    std::unique_ptr<Participant> participant = std::move(participants.back());
    participants.pop_back();
    ASSERT_EQ(unregisterPerformer(instance, 0, leaving), 0);
    // Leaving the roles does not take the receiver out of the areas; deleting the performer does
    // that, and the per-area call below depends on it.
    ASSERT_EQ(unregisterPerformer(instance, 1, leaving), 0);
    ASSERT_EQ(deleteEventDistributionPerformer(instance, leaving), 0);
    Event event{0, eventClassOrvik, eventStylus, 0};
    EXPECT_EQ(distributePerArea(sender, &event, nullptr), 0);
    EXPECT_TRUE(journal.deliveries.empty());
}

// The map view answers a stylus event by announcing its scale, from inside the handler.
int announceOnStylus(Performer* receiver, const Event* event) {
    // Recorded before announcing, so the journal shows the stylus event ahead of the events it
    // causes.
    recordEvent(receiver, event);
    // The announcement comes back to this same receiver. Without the check on the code, each
    // delivery would send another one without end.
    if (event->code == eventStylus) {
        // A local event is enough, because distribute returns only after the handlers have run.
        Event announcement{reinterpret_cast<KalmoWord>(receiver), eventClassOrvik,
                           eventScaleAnnounced, 200000};
        static_cast<EventDistributionPerformerData*>(receiver->data)
            ->sender->distribute(receiver, &announcement);
    }
    return 0;
}

TEST_F(EventsTest, AHandlerMayDistributeFurtherEvents) {
    Performer* shell = addParticipant("shell");
    Performer* view = addParticipant("view");
    addParticipant("toolbar");
    dataOf(view)->receiver->eventHandler = announceOnStylus;
    Event stylus{reinterpret_cast<KalmoWord>(shell), eventClassOrvik, eventStylus, 0};
    EXPECT_EQ(distribute(shell, &stylus), 0);
    std::vector<std::pair<std::string, KalmoWord>> seen;
    for (const Delivery& delivery : journal.deliveries)
        seen.emplace_back(delivery.receiver, delivery.code);
    // The view announces while the stylus event is still being handed round. The announcement
    // therefore reaches shell, view and toolbar first, and only then does the outer walk go on to
    // give toolbar the stylus event.
    const std::vector<std::pair<std::string, KalmoWord>> expected = {
        {"shell", eventStylus},           {"view", eventStylus},
        {"shell", eventScaleAnnounced},   {"view", eventScaleAnnounced},
        {"toolbar", eventScaleAnnounced}, {"toolbar", eventStylus}};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace event_test
