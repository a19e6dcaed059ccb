// The sharing interaction's record and its instances: any users, one provider, one controller.
#include "../../core/model/instance_state.h"
#include "kalmo/containers.h"
#include "kalmo/interaction.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

namespace {

// Indexed by SharingRole, so the order must follow that enum: -1 leaves users unlimited, then one
// provider and one controller. The limit of one is what lets askProvider take the first provider
// it finds.
const int maximumPerRole[kalmo_sharing::sharingRoleCount] = {-1, 1, 1};
const int restrictedPerRole[kalmo_sharing::sharingRoleCount] = {0, 0, 0};

InteractionInstance* produce(Interaction* interaction, KalmoWord) {
    return kalmo_model::generateInstanceOwning(interaction, listGenerate(0, nullptr), listDelete);
}

int dump(InteractionInstance* instance) {
    return kalmo_model::dumpInstanceWith(instance, [](InteractionInstance* own) {
        kalmo_sharing::releaseOpenRecords(kalmo_sharing::openRecordsOf(own));
        // The list was just freed; a zero word makes openRecordsOf return null, which recordOpen
        // and forgetOpen treat as nothing to do.
        own->stateWord = 0;
    });
}

} // namespace

KALMO_API Interaction* dataTransportBySharingInteractionInit(void) {
    return createInteraction("dataTransportBySharing", kalmo_sharing::sharingRoleCount,
                             maximumPerRole, restrictedPerRole, produce, dump);
}
