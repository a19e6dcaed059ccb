// The framework's entries of event distribution: the two walks, areas and levels.
#include <new>
#include <vector>

#include "events_internal.h"

namespace kalmo_events {

namespace {

void handOver(Performer* receiver, const Event* event) {
    EventDistributionPerformerData* data = dataOf(receiver);
    if (data && data->receiver && data->receiver->eventHandler)
        data->receiver->eventHandler(receiver, event);
}

} // namespace

int distribute(Performer* sender, const Event* event) {
    if (!sender || !sender->instance) return kalmoInvalid;
    InteractionInstance* instance = sender->instance;
    // Collected under the lock, handed over without it, for the same reasons as below; the
    // role can then gain or lose a receiver on another thread without tearing the walk.
    std::vector<Performer*> receivers;
    {
        InstanceLock lock(instance);
        PerformerIterator* iterator = createPerformerIterator(instance, 1);
        if (!iterator) return kalmoFailed;
        try {
            while (Performer* receiver = getNextPerformer(iterator)) receivers.push_back(receiver);
        } catch (const std::bad_alloc&) {
            deletePerformerIterator(iterator);
            return kalmoFailed;
        }
        deletePerformerIterator(iterator);
    }
    for (Performer* receiver : receivers) handOver(receiver, event);
    return kalmoOk;
}

int distributePerArea(Performer* sender, const Event* event, const GeometryObject* area) {
    if (!sender || !sender->instance || !areasOf(sender->instance)) return kalmoInvalid;
    InteractionInstance* instance = sender->instance;
    // The receivers are collected under the lock and handed the event without it: a handler
    // may set areas or distribute again, and a list changing under a live walk would be lost.
    std::vector<Performer*> receivers;
    {
        InstanceLock lock(instance);
        GeometryListIterator* iterator = geometryListCreateIterator(areasOf(instance), area, 0);
        if (!iterator) return kalmoFailed;
        try {
            while (geometryListNextItem(iterator) && !geometryListIsEmptyIterator(iterator))
                receivers.push_back(reinterpret_cast<Performer*>(geometryListGetName(iterator)));
        } catch (const std::bad_alloc&) {
            geometryListDeleteIterator(iterator);
            return kalmoFailed;
        }
        geometryListDeleteIterator(iterator);
    }
    for (Performer* receiver : receivers) handOver(receiver, event);
    return kalmoOk;
}

int setReceiverArea(Performer* receiver, const GeometryObject* area) {
    if (!receiver || !receiver->instance || !areasOf(receiver->instance)) return kalmoInvalid;
    InstanceLock lock(receiver->instance);
    return geometryListSetArea(areasOf(receiver->instance), nameOf(receiver), area);
}

int setReceiverLevel(Performer* receiver, int level) {
    if (!receiver || !receiver->instance || !areasOf(receiver->instance)) return kalmoInvalid;
    InstanceLock lock(receiver->instance);
    return geometryListSetLevel(areasOf(receiver->instance), nameOf(receiver), level, 0);
}

} // namespace kalmo_events
