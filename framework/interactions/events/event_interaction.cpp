// The event distribution interaction's record, its instances and its performers.
#include <cstdint>

#include "../../core/model/instance_state.h"
#include "events_internal.h"

namespace {

using namespace kalmo_events;

// Builds the record of the event distribution interaction and ties each instance to one geometry
// list, kept in the instance's state word, that holds the receivers' areas and levels. Performers
// get the framework's entries in the tables they bring and must leave that list before they are
// deleted.
const int maximumPerRole[] = {-1, -1, -1};
const int restrictedPerRole[] = {0, 0, 0};

InteractionInstance* produceEventDistribution(Interaction* interaction, KalmoWord levels) {
    // The list takes a 32-bit count, so larger words are refused before the cast could change
    // them.
    if (levels < 1 || levels > INT32_MAX) return nullptr;
    return kalmo_model::generateInstanceOwning(
        interaction, geometryListCreate(static_cast<std::int32_t>(levels)), geometryListDelete);
}

int dumpEventDistribution(InteractionInstance* instance) {
    return kalmo_model::dumpInstanceWith(
        instance, [](InteractionInstance* own) { geometryListDelete(areasOf(own)); });
}

} // namespace

KALMO_API Interaction* eventDistributionInteractionInit(void) {
    return createInteraction("eventDistribution", 3, maximumPerRole, restrictedPerRole,
                             produceEventDistribution, dumpEventDistribution);
}

KALMO_API Performer* generateEventDistributionPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    EventDistributionSenderTable* senderTable, EventDistributionReceiverTable* receiverTable) {
    return kalmo_model::generateTablePerformer(
        instance, name, context, EventDistributionPerformerData{senderTable, receiverTable}, [&] {
            // Either table may be null for a performer that only sends or only receives. A
            // receiver's eventHandler is left as the caller set it.
            if (senderTable) {
                senderTable->distribute = distribute;
                senderTable->distributePerArea = distributePerArea;
            }
            if (receiverTable) {
                receiverTable->setArea = setReceiverArea;
                receiverTable->setLevel = setReceiverLevel;
            }
        });
}

KALMO_API int deleteEventDistributionPerformer(InteractionInstance* instance,
                                               Performer* performer) {
    if (!performer) return kalmoInvalid;
    // A receiver left in the areas would get per-area events after it is gone.
    InteractionInstance* own = performer->instance;
    // The state word may be read as a geometry list only in instances of this interaction, which
    // the produce function identifies.
    if (own && own->interaction && own->interaction->produce == produceEventDistribution &&
        areasOf(own)) {
        // The lock covers the removal alone and is released at the end of this block, before the
        // performer is deleted.
        InstanceLock lock(own);
        geometryListRemove(areasOf(own), nameOf(performer));
    }
    return kalmo_model::deleteTablePerformer(instance, performer);
}
