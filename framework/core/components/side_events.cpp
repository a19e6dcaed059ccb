// A component's side in "eventDistribution": a sender and a receiver that ignores events.
#include "kalmo/events.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {0, 1};

int ignoreEvent(Performer*, const Event*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    OwnedTables<EventDistributionSenderTable, EventDistributionReceiverTable> tables;
    if (!tables.allMade()) return nullptr;
    auto* receiver = tables.get<EventDistributionReceiverTable>();
    receiver->eventHandler = ignoreEvent;
    return tables.keptBy(generateEventDistributionPerformer(
        instance, name, 0, tables.get<EventDistributionSenderTable>(), receiver));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&EventDistributionPerformerData::sender,
                             &EventDistributionPerformerData::receiver>(
        instance, performer, deleteEventDistributionPerformer);
}

} // namespace

const ComponentSide eventDistributionSide = {
    "eventDistribution",
    "ComponentEventDistributionPerformer",
    offered,
    2,
    &ComponentRecord::eventDistributionPerformer,
    make,
    release,
};

} // namespace kalmo_components
