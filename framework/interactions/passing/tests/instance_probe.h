// Test helpers shared by the data transport and persistence tests.
#pragma once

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

// A component handle as the framework builds one, reduced to what the component... functions
// read: the record in the handle's context word.
struct FakeComponent {
    ComponentRecord record{};
    Performer handle{nullptr, "Component", 0, nullptr};
    FakeComponent() { handle.context = reinterpret_cast<KalmoWord>(&record); }
};

// Produces an instance straight from the interaction record, without the registry.
inline InteractionInstance* produceFrom(Interaction* interaction) {
    return interaction ? interaction->produce(interaction, 0) : nullptr;
}

} // namespace interaction_tests
