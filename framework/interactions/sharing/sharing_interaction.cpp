// The sharing interaction's record and its instances: any users, one provider, one controller.
#include "kalmo/containers.h"
#include "kalmo/interaction.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

namespace {

const int maximumPerRole[kalmo_sharing::sharingRoleCount] = {-1, 1, 1};
const int restrictedPerRole[kalmo_sharing::sharingRoleCount] = {0, 0, 0};

InteractionInstance* produce(Interaction* interaction, KalmoWord) {
    List* records = listGenerate(0, nullptr);
    if (!records) return nullptr;
    InteractionInstance* instance =
        generateInteractionInstance(reinterpret_cast<KalmoWord>(records), interaction,
                                    startInstance, stopInstance, waitForInstanceTermination);
    if (!instance) listDelete(records);
    return instance;
}

int dump(InteractionInstance* instance) {
    if (!instance) return kalmoInvalid;
    kalmo_sharing::releaseOpenRecords(kalmo_sharing::openRecordsOf(instance));
    instance->stateWord = 0;
    return deleteInteractionInstance(instance);
}

} // namespace

KALMO_API Interaction* dataTransportBySharingInteractionInit(void) {
    return createInteraction("dataTransportBySharing", kalmo_sharing::sharingRoleCount,
                             maximumPerRole, restrictedPerRole, produce, dump);
}
