// The persistence interaction's record and its instances: one initiator, devices, participants.
#include "kalmo/interaction.h"
#include "kalmo/persistence.h"
#include "persistence_roles.h"

namespace {

const int maximumPerRole[kalmo_persistence::persistenceRoleCount] = {1, -1, -1};
const int restrictedPerRole[kalmo_persistence::persistenceRoleCount] = {0, 0, 0};

InteractionInstance* produce(Interaction* interaction, KalmoWord) {
    return generateInteractionInstance(0, interaction, startInstance, stopInstance,
                                       waitForInstanceTermination);
}

int dump(InteractionInstance* instance) {
    if (!instance) return kalmoInvalid;
    return deleteInteractionInstance(instance);
}

} // namespace

KALMO_API Interaction* persistenceInteractionInit(void) {
    return createInteraction("persistence", kalmo_persistence::persistenceRoleCount, maximumPerRole,
                             restrictedPerRole, produce, dump);
}
