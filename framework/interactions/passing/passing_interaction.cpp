// The passing interaction's record and its instances: one sink, one source, one controller.
#include "kalmo/containers.h"
#include "kalmo/interaction.h"
#include "kalmo/passing.h"
#include "passing_roles.h"

namespace {

const int maximumPerRole[kalmo_passing::passingRoleCount] = {1, 1, 1};
const int restrictedPerRole[kalmo_passing::passingRoleCount] = {0, 0, 0};

// The state word is a List nobody fills; it is kept so that every data transport instance
// has the same shape.
InteractionInstance* produce(Interaction* interaction, KalmoWord) {
    List* list = listGenerate(0, nullptr);
    if (!list) return nullptr;
    InteractionInstance* instance =
        generateInteractionInstance(reinterpret_cast<KalmoWord>(list), interaction, startInstance,
                                    stopInstance, waitForInstanceTermination);
    if (!instance) listDelete(list);
    return instance;
}

int dump(InteractionInstance* instance) {
    if (!instance) return kalmoInvalid;
    if (instance->stateWord) listDelete(reinterpret_cast<List*>(instance->stateWord));
    return deleteInteractionInstance(instance);
}

} // namespace

KALMO_API Interaction* dataTransportByPassingInteractionInit(void) {
    return createInteraction("dataTransportByPassing", kalmo_passing::passingRoleCount,
                             maximumPerRole, restrictedPerRole, produce, dump);
}
