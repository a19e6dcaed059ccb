// The event distribution operations of the component API.
#include "events_internal.h"
#include "kalmo/component.h"

namespace {

Performer* eventPerformerOf(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->eventDistributionPerformer : nullptr;
}

EventDistributionSenderTable* senderTableOf(Performer* performer) {
    EventDistributionPerformerData* data = kalmo_events::dataOf(performer);
    return data ? data->sender : nullptr;
}

EventDistributionReceiverTable* receiverTableOf(Performer* performer) {
    EventDistributionPerformerData* data = kalmo_events::dataOf(performer);
    return data ? data->receiver : nullptr;
}

} // namespace

KALMO_API int componentDistribute(Performer* component, const Event* event) {
    Performer* performer = eventPerformerOf(component);
    EventDistributionSenderTable* table = senderTableOf(performer);
    return table && table->distribute ? table->distribute(performer, event) : 0;
}

KALMO_API int componentDistributePerArea(Performer* component, const Event* event,
                                         const GeometryObject* area) {
    Performer* performer = eventPerformerOf(component);
    EventDistributionSenderTable* table = senderTableOf(performer);
    return table && table->distributePerArea ? table->distributePerArea(performer, event, area) : 0;
}

KALMO_API int componentSetEventArea(Performer* component, const GeometryObject* area) {
    Performer* performer = eventPerformerOf(component);
    EventDistributionReceiverTable* table = receiverTableOf(performer);
    return table && table->setArea ? table->setArea(performer, area) : kalmoInvalid;
}

KALMO_API int componentSetEventLevel(Performer* component, int level) {
    Performer* performer = eventPerformerOf(component);
    EventDistributionReceiverTable* table = receiverTableOf(performer);
    return table && table->setLevel ? table->setLevel(performer, level) : kalmoInvalid;
}
