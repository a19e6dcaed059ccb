// A component's side in "eventDistribution": a sender and a receiver that ignores events.
#include "kalmo/events.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

// The count of 2 in the side below must match this array, because joinDefault hands out both
// without checking.
const int offered[] = {0, 1};

Performer* make(InteractionInstance* instance, const char* name) {
    // The tables are found by type, so the two must be different types. The sender is passed on
    // zeroed, as it was allocated.
    return generateWithTables<EventDistributionSenderTable, EventDistributionReceiverTable>(
        [&](EventDistributionSenderTable& sender, EventDistributionReceiverTable& receiver) {
            receiver.eventHandler = answerNothing; // events are ignored
            return generateEventDistributionPerformer(instance, name, 0, &sender, &receiver);
        });
}

} // namespace

// The fields named for release must cover the tables that make allocates, or leaving would leak
// one.
const ComponentSide eventDistributionSide = {
    "eventDistribution",
    "ComponentEventDistributionPerformer",
    offered,
    2,
    &ComponentRecord::eventDistributionPerformer,
    make,
    releaseWithTables<deleteEventDistributionPerformer, &EventDistributionPerformerData::sender,
                      &EventDistributionPerformerData::receiver>,
};

} // namespace kalmo_components
