// The passing interaction's record and its instances: one sink, one source, one controller.
#include "../../core/model/instance_state.h"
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
    return kalmo_model::generateInstanceOwning(interaction, listGenerate(0, nullptr), listDelete);
}

int dump(InteractionInstance* instance) {
    return kalmo_model::dumpInstanceWith(instance, [](InteractionInstance* own) {
        if (own->stateWord) listDelete(reinterpret_cast<List*>(own->stateWord));
    });
}

} // namespace

KALMO_API Interaction* dataTransportByPassingInteractionInit(void) {
    return createInteraction("dataTransportByPassing", kalmo_passing::passingRoleCount,
                             maximumPerRole, restrictedPerRole, produce, dump);
}
