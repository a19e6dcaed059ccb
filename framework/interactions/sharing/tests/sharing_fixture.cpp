// The recording handlers of the sharing tests' participants, and the fixture's set-up.
#include "sharing_fixture.h"

#include <cstring>

namespace sharing_tests {

// The handlers capture nothing, so they convert to the plain function pointers of the table. They
// find their state through the performer's context, which make() sets to the participant's Calls;
// a test steers the answers by changing that object.
void writeProviderHandlers(DataTransportBySharingProviderTable& table) {
    table.openHandler = [](Performer* p, Performer* user, const char* specification,
                           KalmoWord* handle, KalmoWord** items, int* count) {
        Calls& calls = callsOf(p);
        // The specification is noted as an address, not as text, so a test has to compare it with
        // the very pointer it passed.
        note(p, "open", {reinterpret_cast<KalmoWord>(specification)});
        calls.openedBy = user;
        *handle = calls.nextHandle;
        *count = static_cast<int>(calls.nextItems.size());
        *items = nullptr;
        // Each open allocates a new array that the caller must release with std::free. With no
        // nextItems the pointer stays null and the count 0, which is the empty case of recordOpen.
        if (*count > 0) {
            *items = static_cast<KalmoWord*>(std::malloc(sizeof(KalmoWord) * *count));
            std::memcpy(*items, calls.nextItems.data(), sizeof(KalmoWord) * *count);
        }
        // The outputs are filled even if the status is negative, so it is the status alone that
        // keeps userOpen from recording a failed open.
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
        // The shared status field serves here as the comparison code, so a test sets it to the
        // match value it wants.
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
        // Runs after the note, so the hook finds this notification's four words at the end of
        // calls.words. It is still inside the handler and thus under the instance mutex when
        // called through providerNotify.
        if (callsOf(p).onNotification) callsOf(p).onNotification(p);
        return 0;
    };
    table.broadcastHandler = [](Performer* p) {
        note(p, "userBroadcast", {});
        return 0;
    };
}

Participant& SharingTest::make(const char* name, bool user, bool provider, bool controller) {
    Participant& participant = addParticipantRecord();
    if (user) writeUserHandlers(participant.user);
    if (provider) writeProviderHandlers(participant.provider);
    if (controller) interaction_tests::writeSignalNoter<Calls>(participant.controller);
    // The context is the address of participant.calls and the tables are passed by address too, so
    // the participant must not move while its performer exists. Roles that were not asked for are
    // passed as null.
    participant.performer = generateDataTransportBySharingPerformer(
        instance, name, reinterpret_cast<KalmoWord>(&participant.calls),
        provider ? &participant.provider : nullptr, user ? &participant.user : nullptr,
        controller ? &participant.controller : nullptr);
    // ASSERT needs a function returning void, so a failed creation is only reported here and the
    // participant comes back with a null performer.
    EXPECT_NE(participant.performer, nullptr);
    return participant;
}

std::pair<Participant&, Participant&> SharingTest::registeredUserAndProvider() {
    // This reference is used again after the second make(), so adding a participant must not
    // relocate the earlier ones.
    Participant& user = make("user", true, false, false);
    Participant& provider = make("provider", false, true, false);
    EXPECT_EQ(registerPerformer(instance, 0, user.performer), 0);
    EXPECT_EQ(registerPerformer(instance, 1, provider.performer), 0);
    return {user, provider};
}

std::vector<SharingOpenRecord*> SharingTest::openRecords() const {
    std::vector<SharingOpenRecord*> records;
    // Reads the state word without taking the instance mutex, so call it only when no other thread
    // is using the instance. The returned records still belong to the instance and become invalid
    // once their query is closed or the instance is dumped.
    auto* list = reinterpret_cast<List*>(instance->stateWord);
    for (ListIndex index = listCreateIndex(list, 1); index; listIndexInc(&index))
        records.push_back(reinterpret_cast<SharingOpenRecord*>(listAt(list, index)));
    return records;
}

} // namespace sharing_tests
