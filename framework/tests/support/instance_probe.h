// Test helpers shared by the interactions' tests: who holds the mutex, handler logs, fake
// components.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kalmo/component.h"
#include "kalmo/concurrency.h"
#include "kalmo/interaction.h"

namespace interaction_tests {

// Whether the calling thread holds the instance's mutex: only a holder can release it, and
// it takes it straight back so that the entry around the caller stays balanced.
inline bool callerHoldsMutex(InteractionInstance* instance) {
    if (!unlockMutex(instance->mutex)) return false;
    lockMutex(instance->mutex);
    return true;
}

// What a performer's handlers saw; a test's record of calls derives from it and the
// performer's context word points at that record.
struct HandlerLog {
    std::vector<std::string> log;
    std::vector<KalmoWord> words;
    std::vector<bool> underMutex;
};

// The record of calls of type Calls that the performer's context word points at.
template <typename Calls>
Calls& callsOf(Performer* performer) {
    return *reinterpret_cast<Calls*>(performer->context);
}

// Notes a handler call: its name, its words and whether it ran under the instance mutex.
inline void noteCall(HandlerLog& calls, Performer* performer, const char* what,
                     std::initializer_list<KalmoWord> words) {
    calls.log.push_back(what);
    calls.words.insert(calls.words.end(), words);
    calls.underMutex.push_back(callerHoldsMutex(performer->instance));
}

// A controller table whose signal handler notes "signal" and the signal.
template <typename Calls, typename ControllerTable>
void writeSignalNoter(ControllerTable& table) {
    table.signalHandler = [](Performer* p, KalmoWord signal) {
        noteCall(callsOf<Calls>(p), p, "signal", {signal});
        return 0;
    };
}

// A component handle as the framework builds one, reduced to what the component... functions
// read: the record in the handle's context word.
struct FakeComponent {
    ComponentRecord record{};
    Performer handle{nullptr, "Component", 0, nullptr};
    FakeComponent() { handle.context = reinterpret_cast<KalmoWord>(&record); }
};

// A fixture with a component handle whose record the test fills in by hand.
template <typename Fixture>
class WithFakeComponent : public Fixture {
protected:
    FakeComponent fake;
    ComponentRecord& record = fake.record;
    Performer* component = &fake.handle;
};

// Produces an instance straight from the interaction record, without the registry.
inline InteractionInstance* produceFrom(Interaction* interaction) {
    return interaction ? interaction->produce(interaction, 0) : nullptr;
}

} // namespace interaction_tests
