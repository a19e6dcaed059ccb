// A sharing instance with recording participants: every handler notes what it saw and
// whether it ran under the instance mutex.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../../passing/tests/instance_probe.h"
#include "kalmo/sharing.h"

namespace sharing_tests {

struct Calls {
    std::vector<std::string> log;
    std::vector<KalmoWord> words;
    std::vector<bool> underMutex;
    Performer* openedBy = nullptr;
    int status = 0;                                 // what the provider's handlers answer
    KalmoWord nextHandle = 100;                     // what the open handler hands out
    std::vector<KalmoWord> nextItems;               // the item handles the open handler hands out
    std::function<void(Performer*)> onNotification; // runs inside the notification handler
};

inline Calls& callsOf(Performer* performer) {
    return *reinterpret_cast<Calls*>(performer->context);
}

inline void note(Performer* performer, const char* what, std::initializer_list<KalmoWord> words) {
    Calls& calls = callsOf(performer);
    calls.log.push_back(what);
    calls.words.insert(calls.words.end(), words);
    calls.underMutex.push_back(interaction_tests::callerHoldsMutex(performer->instance));
}

void writeProviderHandlers(DataTransportBySharingProviderTable& table);
void writeUserHandlers(DataTransportBySharingUserTable& table);
void writeControllerHandlers(DataTransportBySharingControllerTable& table);

struct Participant {
    Calls calls;
    DataTransportBySharingUserTable user{};
    DataTransportBySharingProviderTable provider{};
    DataTransportBySharingControllerTable controller{};
    Performer* performer = nullptr;
};

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Participant& make(const char* name, bool user, bool provider, bool controller);
    // The framework's open records, oldest first.
    std::vector<SharingOpenRecord*> openRecords() const;

    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    std::deque<Participant> participants;
};

} // namespace sharing_tests
