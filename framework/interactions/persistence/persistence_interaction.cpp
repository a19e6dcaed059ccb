// The persistence interaction's record and its instances: one initiator, devices, participants.
#include "../../core/model/instance_state.h"
#include "kalmo/interaction.h"
#include "kalmo/persistence.h"
#include "persistence_roles.h"

namespace {

// Builds the interaction record from two tables indexed by role number: role 0 takes one
// performer, while -1 sets no limit for roles 1 and 2. Creating and dumping instances is left to
// the plain instance functions.
const int maximumPerRole[kalmo_persistence::persistenceRoleCount] = {1, -1, -1};
const int restrictedPerRole[kalmo_persistence::persistenceRoleCount] = {0, 0, 0};

} // namespace

KALMO_API Interaction* persistenceInteractionInit(void) {
    return createInteraction("persistence", kalmo_persistence::persistenceRoleCount, maximumPerRole,
                             restrictedPerRole, kalmo_model::generatePlainInstance,
                             kalmo_model::dumpPlainInstance);
}
