// What the drawing interaction's files share; nothing here leaves libkalmo.
#pragma once

#include "../../core/model/instance_lock.h"
#include "../../core/model/performer_tables.h"
#include "kalmo/drawing.h"

namespace kalmo_drawing {

using kalmo_model::InstanceLock;

inline DrawingPerformerData* dataOf(const Performer* performer) {
    return performer ? static_cast<DrawingPerformerData*>(performer->data) : nullptr;
}

inline GeometryList* areasOf(const InteractionInstance* instance) {
    auto* state = reinterpret_cast<DrawingState*>(instance->stateWord);
    return state ? state->areas : nullptr;
}

inline KalmoWord nameOf(const Performer* performer) {
    return reinterpret_cast<KalmoWord>(performer);
}

// The framework entries written into the tables.
int drawArea(Performer* host, const GeometryObject* area);
int setDrawerArea(Performer* drawer, const GeometryObject* area);
int setDrawerLevel(Performer* drawer, int level);
int requestRedraw(Performer* drawer, const GeometryObject* area);

} // namespace kalmo_drawing
