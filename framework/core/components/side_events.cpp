// A component's side in event distribution: a sender and a receiver that ignores events.
#include "kalmo/events.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {0, 1};

int ignoreEvent(Performer*, const Event*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    auto* sender = allocateTable<EventDistributionSenderTable>();
    auto* receiver = allocateTable<EventDistributionReceiverTable>();
    Performer* performer = nullptr;
    if (sender && receiver) {
        receiver->eventHandler = ignoreEvent;
        performer = generateEventDistributionPerformer(instance, name, 0, sender, receiver);
    }
    if (!performer) {
        std::free(sender);
        std::free(receiver);
    }
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<EventDistributionPerformerData*>(performer->data);
    EventDistributionSenderTable* sender = data ? data->sender : nullptr;
    EventDistributionReceiverTable* receiver = data ? data->receiver : nullptr;
    int result = deleteEventDistributionPerformer(instance, performer);
    std::free(sender);
    std::free(receiver);
    return result;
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
