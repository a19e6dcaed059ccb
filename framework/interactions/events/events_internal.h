// What the event distribution interaction's files share; nothing here leaves libkalmo.
#pragma once

#include "../../core/model/instance_lock.h"
#include "../../core/model/performer_tables.h"
#include "kalmo/events.h"

namespace kalmo_events {

using kalmo_model::InstanceLock;

inline EventDistributionPerformerData* dataOf(const Performer* performer) {
    return performer ? static_cast<EventDistributionPerformerData*>(performer->data) : nullptr;
}

inline GeometryList* areasOf(const InteractionInstance* instance) {
    return reinterpret_cast<GeometryList*>(instance->stateWord);
}

inline KalmoWord nameOf(const Performer* performer) {
    return reinterpret_cast<KalmoWord>(performer);
}

// The framework entries written into the tables.
int distribute(Performer* sender, const Event* event);
int distributePerArea(Performer* sender, const Event* event, const GeometryObject* area);
int setReceiverArea(Performer* receiver, const GeometryObject* area);
int setReceiverLevel(Performer* receiver, int level);

} // namespace kalmo_events
