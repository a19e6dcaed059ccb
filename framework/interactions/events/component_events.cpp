// The event distribution operations of the component API.
#include "../../core/components/component_entry.h"
#include "events_internal.h"
#include "kalmo/component.h"

using kalmo_components::callComponentEntry;

namespace {

using SenderTable = EventDistributionSenderTable;
using ReceiverTable = EventDistributionReceiverTable;
// Forwards the component API's event calls to the component's own event distribution performer.
// Each function names a table and an entry in it, and callComponentEntry finds the performer in
// the component record and makes the call. The third argument is the result when there is no
// performer to call.
constexpr auto events = &ComponentRecord::eventDistributionPerformer;
constexpr auto senderField = &EventDistributionPerformerData::sender;
constexpr auto receiverField = &EventDistributionPerformerData::receiver;

} // namespace

// Sending without an event performer counts as done and gives 0, since nobody could be reached.
KALMO_API int componentDistribute(Performer* component, const Event* event) {
    return callComponentEntry<events, senderField>(component, &SenderTable::distribute, 0, event);
}

KALMO_API int componentDistributePerArea(Performer* component, const Event* event,
                                         const GeometryObject* area) {
    return callComponentEntry<events, senderField>(component, &SenderTable::distributePerArea, 0,
                                                   event, area);
}

// Here the fallback is kalmoInvalid, so a component without an event performer learns that its
// area was not taken.
KALMO_API int componentSetEventArea(Performer* component, const GeometryObject* area) {
    return callComponentEntry<events, receiverField>(component, &ReceiverTable::setArea,
                                                     kalmoInvalid, area);
}

KALMO_API int componentSetEventLevel(Performer* component, int level) {
    return callComponentEntry<events, receiverField>(component, &ReceiverTable::setLevel,
                                                     kalmoInvalid, level);
}
