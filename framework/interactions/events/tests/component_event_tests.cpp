// The component API's event calls, on a component record built here by hand so that only
// the event distribution interaction is under test.
#include "event_fixture.h"
#include "instance_probe.h"
#include "kalmo/component.h"

namespace event_test {
namespace {

using EventsComponentTest = interaction_tests::WithFakeComponent<EventsTest>;

// Calls the component API's event functions with and without an event performer in the component
// record. Without one, sending gives 0 and setting an area or level gives -5, also for a null
// component. With one, the calls reach the instance through that performer's tables and the
// fixture's journal shows who got the event.
TEST_F(EventsComponentTest, WithoutAnEventPerformerNothingHappens) {
    addParticipant("receiver");
    Event event{0, eventClassOrvik, eventScaleStepUp, 0};
    GeometryRecord area = screenRectangle(0, 0, 1, 1);
    EXPECT_EQ(componentDistribute(component, &event), 0);
    EXPECT_EQ(componentDistributePerArea(component, &event, &area.header), 0);
    EXPECT_EQ(componentSetEventArea(component, &area.header), -5);
    EXPECT_EQ(componentSetEventLevel(component, 0), -5);
    EXPECT_EQ(componentDistribute(nullptr, &event), 0);
    EXPECT_EQ(componentSetEventLevel(nullptr, 0), -5);
    EXPECT_TRUE(journal.deliveries.empty());
}

TEST_F(EventsComponentTest, CallsGoThroughTheComponentsEventPerformer) {
    // Storing the performer in the record is all it takes to connect the component to the
    // instance.
    record.eventDistributionPerformer = addParticipant("ComponentEventDistributionPerformer");
    Performer* other = addParticipant("other");
    GeometryRecord area = screenRectangle(0, 0, 50, 50);
    EXPECT_EQ(componentSetEventArea(component, &area.header), 0);
    // The instance has levels 0 and 1 only, and its refusal comes back through the component call
    // unchanged.
    EXPECT_EQ(componentSetEventLevel(component, 2), -5);
    EXPECT_EQ(componentSetEventLevel(component, 1), 0);
    Event event{reinterpret_cast<KalmoWord>(component), eventClassOrvik, eventScaleAnnounced, 5000};
    EXPECT_EQ(componentDistribute(component, &event), 0);
    EXPECT_EQ(journal.receivers(),
              (std::vector<std::string>{"ComponentEventDistributionPerformer", "other"}));
    journal.deliveries.clear();
    EXPECT_EQ(componentDistributePerArea(component, &event, &area.header), 0);
    // The participant named other is registered as a receiver but never set an area or a level, so
    // it gets the plain event and not this one.
    EXPECT_EQ(journal.receivers(),
              (std::vector<std::string>{"ComponentEventDistributionPerformer"}));
    (void)other;
}

} // namespace
} // namespace event_test
