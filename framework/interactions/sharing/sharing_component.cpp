// The sharing operations of the component API.
#include "kalmo/component.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

using namespace kalmo_sharing;

namespace {

Performer* sharingPerformerOf(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->sharingPerformer : nullptr;
}

} // namespace

KALMO_API int componentDataTransportBySharingOpen(Performer* component,
                                                  const char* querySpecification,
                                                  KalmoWord* queryHandle, KalmoWord** items,
                                                  int* count) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->open) return kalmoFailed;
    return table->open(performer, querySpecification, queryHandle, items, count);
}

KALMO_API int componentDataTransportBySharingClose(Performer* component, KalmoWord queryHandle) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->close) return kalmoFailed;
    return table->close(performer, queryHandle, 0);
}

KALMO_API int componentDataTransportBySharingAccess(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth, KalmoWord fifth) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->access) return kalmoFailed;
    return table->access(performer, first, second, third, fourth, fifth);
}

KALMO_API int componentDataTransportBySharingGetStatus(Performer* component, KalmoWord first,
                                                       KalmoWord second) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->getStatus) return kalmoFailed;
    return table->getStatus(performer, first, second);
}

KALMO_API int componentDataTransportBySharingModify(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->modify) return kalmoFailed;
    return table->modify(performer, first, second, third, fourth);
}

KALMO_API int componentDataTransportBySharingDelete(Performer* component, KalmoWord item) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->deleteItem) return kalmoFailed;
    return table->deleteItem(performer, item, 0);
}

KALMO_API int componentDataTransportBySharingCompare(Performer* component, KalmoWord first,
                                                     KalmoWord second) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = userTableOf(performer);
    if (!table || !table->compare) return 0;
    return table->compare(performer, first, second);
}

KALMO_API int componentDataTransportBySharingNotify(Performer* component, Performer* target,
                                                    KalmoWord queryHandle, KalmoWord item,
                                                    KalmoWord detail, KalmoWord kind) {
    Performer* performer = sharingPerformerOf(component);
    auto* table = providerTableOf(performer);
    if (!table || !table->notify) return kalmoOk;
    return table->notify(performer, target, queryHandle, item, detail, kind);
}

KALMO_API int componentDataTransportBySharingSignal(Performer* component, int selector,
                                                    KalmoWord signal) {
    if (selector != userRole && selector != providerRole) return kalmoInvalid;
    Performer* performer = sharingPerformerOf(component);
    if (selector == userRole) {
        auto* table = userTableOf(performer);
        if (table && table->signal) table->signal(performer, signal, signal);
    } else {
        auto* table = providerTableOf(performer);
        if (table && table->signal) table->signal(performer, signal);
    }
    return kalmoOk;
}
