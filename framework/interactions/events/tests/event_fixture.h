// An event distribution instance with participants whose handlers write down what they got.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_fixture.h"
#include "kalmo/events.h"
#include "screen_shapes.h"

namespace event_test {

using kalmo_test_support::screenRectangle;

// Builds event participants whose handler writes each event it gets into one journal shared by the
// whole test. The journal's address travels as the performer's context, which is how the plain
// handler function finds it. Tests call the static helpers, which go through the performer's
// tables just as a real participant would.
struct Delivery {
    std::string receiver;
    // Kept as a pointer for identity checks and not to be followed once the event is gone; the
    // code is copied for later use.
    const Event* event;
    KalmoWord code;
};

struct Journal {
    std::vector<Delivery> deliveries;

    std::vector<std::string> receivers() const {
        std::vector<std::string> names;
        for (const Delivery& delivery : deliveries) names.push_back(delivery.receiver);
        return names;
    }
};

// Works only for performers whose context is a Journal, and takes no lock, so tests with several
// sending threads use a counting handler instead.
inline int recordEvent(Performer* receiver, const Event* event) {
    reinterpret_cast<Journal*>(receiver->context)
        ->deliveries.push_back({receiver->name, event, event->code});
    return 0;
}

// The performer's data points at these two tables, so the record must stay in place for as long as
// the performer is in use.
struct Participant {
    EventDistributionSenderTable sender{};
    EventDistributionReceiverTable receiver{};
    Performer* performer = nullptr;
};

class EventsTest
    : public kalmo_test_support::InstanceFixture<eventDistributionInteractionInit,
                                                 deleteEventDistributionPerformer, Participant, 2> {
protected:
    // A performer with both tables, registered in the roles given.
    Performer* addParticipant(const char* name, std::vector<int> roles = {0, 1}) {
        Participant& participant = addParticipantRecord();
        // Set before generating, which fills in the other entries and keeps this one.
        participant.receiver.eventHandler = recordEvent;
        participant.performer = generateEventDistributionPerformer(
            instance, name, reinterpret_cast<KalmoWord>(&journal), &participant.sender,
            &participant.receiver);
        EXPECT_NE(participant.performer, nullptr);
        // Role 0 sends and role 1 receives. An empty list leaves the performer unregistered.
        for (int role : roles)
            EXPECT_EQ(registerPerformer(instance, role, participant.performer), 0);
        return participant.performer;
    }

    static EventDistributionPerformerData* dataOf(Performer* performer) {
        return static_cast<EventDistributionPerformerData*>(performer->data);
    }
    static int distribute(Performer* sender, const Event* event) {
        return dataOf(sender)->sender->distribute(sender, event);
    }
    static int distributePerArea(Performer* sender, const Event* event,
                                 const GeometryObject* area) {
        return dataOf(sender)->sender->distributePerArea(sender, event, area);
    }
    static int setArea(Performer* receiver, const GeometryObject* area) {
        return dataOf(receiver)->receiver->setArea(receiver, area);
    }
    static int setLevel(Performer* receiver, int level) {
        return dataOf(receiver)->receiver->setLevel(receiver, level);
    }

    Journal journal;
};

} // namespace event_test
