// Making and dumping an interaction instance together with the state its interaction keeps in
// the instance's state word.
#pragma once

#include "kalmo/interaction.h"

namespace kalmo_model {

// An instance whose interaction keeps no state of its own (the produce entry of such an
// interaction, which takes no argument either).
inline InteractionInstance* generatePlainInstance(Interaction* interaction, KalmoWord) {
    return generateInteractionInstance(0, interaction, startInstance, stopInstance,
                                       waitForInstanceTermination);
}

// An instance that takes over state; when no instance can be made the state is released again.
template <typename State, typename Release>
InteractionInstance* generateInstanceOwning(Interaction* interaction, State* state,
                                            Release release) {
    if (!state) return nullptr;
    InteractionInstance* instance =
        generateInteractionInstance(reinterpret_cast<KalmoWord>(state), interaction, startInstance,
                                    stopInstance, waitForInstanceTermination);
    if (!instance) release(state);
    return instance;
}

// Releases what the instance's state holds, then the instance.
template <typename ReleaseState>
int dumpInstanceWith(InteractionInstance* instance, ReleaseState releaseState) {
    if (!instance) return kalmoInvalid;
    releaseState(instance);
    return deleteInteractionInstance(instance);
}

inline int dumpPlainInstance(InteractionInstance* instance) {
    return dumpInstanceWith(instance, [](InteractionInstance*) {});
}

} // namespace kalmo_model
