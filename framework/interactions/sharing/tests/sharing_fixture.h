// A sharing instance with recording participants: every handler notes what it saw and
// whether it ran under the instance mutex.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instance_probe.h"
#include "instance_fixture.h"
#include "kalmo/sharing.h"

namespace sharing_tests {

struct Calls : interaction_tests::HandlerLog {
    Performer* openedBy = nullptr;
    int status = 0;                                 // what the provider's handlers answer
    KalmoWord nextHandle = 100;                     // what the open handler hands out
    std::vector<KalmoWord> nextItems;               // the item handles the open handler hands out
    std::function<void(Performer*)> onNotification; // runs inside the notification handler
};

inline Calls& callsOf(Performer* performer) { return interaction_tests::callsOf<Calls>(performer); }

inline void note(Performer* performer, const char* what, std::initializer_list<KalmoWord> words) {
    interaction_tests::noteCall(callsOf(performer), performer, what, words);
}

void writeProviderHandlers(DataTransportBySharingProviderTable& table);
void writeUserHandlers(DataTransportBySharingUserTable& table);

struct Participant {
    Calls calls;
    DataTransportBySharingUserTable user{};
    DataTransportBySharingProviderTable provider{};
    DataTransportBySharingControllerTable controller{};
    Performer* performer = nullptr;
};

class SharingTest
    : public kalmo_test_support::InstanceFixture<dataTransportBySharingInteractionInit,
                                                 deleteDataTransportBySharingPerformer,
                                                 Participant> {
protected:
    Participant& make(const char* name, bool user, bool provider, bool controller);
    // A user in role 0 and a provider in role 1, both registered.
    std::pair<Participant&, Participant&> registeredUserAndProvider();
    // The framework's open records, oldest first.
    std::vector<SharingOpenRecord*> openRecords() const;
};

} // namespace sharing_tests
