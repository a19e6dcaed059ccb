// An event distribution instance with participants whose handlers write down what they got.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kalmo/concurrency.h"
#include "kalmo/events.h"

namespace event_test {

struct Delivery {
    std::string receiver;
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

inline int recordEvent(Performer* receiver, const Event* event) {
    reinterpret_cast<Journal*>(receiver->context)
        ->deliveries.push_back({receiver->name, event, event->code});
    return 0;
}

inline GeometryRecord screenRectangle(int x0, int y0, int x1, int y1) {
    GeometryRecord record{};
    geometryInitObject(&record.header, geometryKindRectangle, geometryTypeScreen);
    const int values[] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) geometrySetScalar(&record.header, i, values[i]);
    return record;
}

struct Participant {
    EventDistributionSenderTable sender{};
    EventDistributionReceiverTable receiver{};
    Performer* performer = nullptr;
};

class EventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }

    void SetUp() override {
        interaction = eventDistributionInteractionInit();
        ASSERT_NE(interaction, nullptr);
        instance = interaction->produce(interaction, 2);
        ASSERT_NE(instance, nullptr);
    }

    void TearDown() override {
        for (Participant* participant : participants) {
            EXPECT_EQ(deleteEventDistributionPerformer(instance, participant->performer), 0);
            delete participant;
        }
        EXPECT_EQ(interaction->dump(instance), 0);
        std::free(interaction);
    }

    // A performer with both tables, registered in the roles given.
    Performer* addParticipant(const char* name, std::vector<int> roles = {0, 1}) {
        auto* participant = new Participant;
        participant->receiver.eventHandler = recordEvent;
        participant->performer = generateEventDistributionPerformer(
            instance, name, reinterpret_cast<KalmoWord>(&journal), &participant->sender,
            &participant->receiver);
        EXPECT_NE(participant->performer, nullptr);
        for (int role : roles)
            EXPECT_EQ(registerPerformer(instance, role, participant->performer), 0);
        participants.push_back(participant);
        return participant->performer;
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

    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    Journal journal;
    std::vector<Participant*> participants;
};

} // namespace event_test
