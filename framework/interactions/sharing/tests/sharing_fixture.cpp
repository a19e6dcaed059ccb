// The recording handlers of the sharing tests' participants, and the fixture's set-up.
#include "sharing_fixture.h"

#include <cstring>

namespace sharing_tests {

void writeProviderHandlers(DataTransportBySharingProviderTable& table) {
    table.openHandler = [](Performer* p, Performer* user, const char* specification,
                           KalmoWord* handle, KalmoWord** items, int* count) {
        Calls& calls = callsOf(p);
        note(p, "open", {reinterpret_cast<KalmoWord>(specification)});
        calls.openedBy = user;
        *handle = calls.nextHandle;
        *count = static_cast<int>(calls.nextItems.size());
        *items = nullptr;
        if (*count > 0) {
            *items = static_cast<KalmoWord*>(std::malloc(sizeof(KalmoWord) * *count));
            std::memcpy(*items, calls.nextItems.data(), sizeof(KalmoWord) * *count);
        }
        return calls.status;
    };
    table.closeHandler = [](Performer* p, KalmoWord handle) {
        note(p, "close", {handle});
        return callsOf(p).status;
    };
    table.accessHandler = [](Performer* p, KalmoWord a, KalmoWord b, KalmoWord c, KalmoWord d,
                             KalmoWord e) {
        note(p, "access", {a, b, c, d, e});
        return callsOf(p).status;
    };
    table.getStatusHandler = [](Performer* p, KalmoWord a, KalmoWord b) {
        note(p, "getStatus", {a, b});
        return callsOf(p).status;
    };
    table.modifyHandler = [](Performer* p, KalmoWord a, KalmoWord b, KalmoWord c, KalmoWord d) {
        note(p, "modify", {a, b, c, d});
        return callsOf(p).status;
    };
    table.deleteHandler = [](Performer* p, KalmoWord item) {
        note(p, "delete", {item});
        return callsOf(p).status;
    };
    table.compareHandler = [](Performer* p, KalmoWord a, KalmoWord b) {
        note(p, "compare", {a, b});
        return callsOf(p).status;
    };
    table.broadcastHandler = [](Performer* p) {
        note(p, "providerBroadcast", {});
        return 0;
    };
}

void writeUserHandlers(DataTransportBySharingUserTable& table) {
    table.notificationHandler = [](Performer* p, KalmoWord query, KalmoWord item, KalmoWord detail,
                                   KalmoWord kind) {
        note(p, "notification", {query, item, detail, kind});
        if (callsOf(p).onNotification) callsOf(p).onNotification(p);
        return 0;
    };
    table.broadcastHandler = [](Performer* p) {
        note(p, "userBroadcast", {});
        return 0;
    };
}

void writeControllerHandlers(DataTransportBySharingControllerTable& table) {
    table.signalHandler = [](Performer* p, KalmoWord signal) {
        note(p, "signal", {signal});
        return 0;
    };
}

void SharingTest::SetUp() {
    ASSERT_EQ(initConcurrency(), 0);
    interaction = dataTransportBySharingInteractionInit();
    instance = interaction_tests::produceFrom(interaction);
    ASSERT_NE(instance, nullptr);
}

void SharingTest::TearDown() {
    for (auto& participant : participants)
        EXPECT_EQ(deleteDataTransportBySharingPerformer(instance, participant.performer), 0);
    if (instance) {
        EXPECT_EQ(interaction->dump(instance), 0);
    }
    std::free(interaction); // made outside the registry, so ours to release
}

Participant& SharingTest::make(const char* name, bool user, bool provider, bool controller) {
    Participant& participant = participants.emplace_back();
    if (user) writeUserHandlers(participant.user);
    if (provider) writeProviderHandlers(participant.provider);
    if (controller) writeControllerHandlers(participant.controller);
    participant.performer = generateDataTransportBySharingPerformer(
        instance, name, reinterpret_cast<KalmoWord>(&participant.calls),
        provider ? &participant.provider : nullptr, user ? &participant.user : nullptr,
        controller ? &participant.controller : nullptr);
    EXPECT_NE(participant.performer, nullptr);
    return participant;
}

std::vector<SharingOpenRecord*> SharingTest::openRecords() const {
    std::vector<SharingOpenRecord*> records;
    auto* list = reinterpret_cast<List*>(instance->stateWord);
    for (ListIndex index = listCreateIndex(list, 1); index; listIndexInc(&index))
        records.push_back(reinterpret_cast<SharingOpenRecord*>(listAt(list, index)));
    return records;
}

} // namespace sharing_tests
