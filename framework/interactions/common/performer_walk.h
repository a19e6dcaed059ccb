// Calls a visitor for every performer of a role except the caller, in registration order.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"

namespace kalmo_interactions {

template <typename Visit>
int forEachOther(Performer* caller, int role, Visit visit) {
    PerformerIterator* iterator = createPerformerIterator(caller->instance, role);
    if (!iterator) return kalmoFailed;
    while (Performer* performer = getNextPerformer(iterator))
        if (performer != caller) visit(performer);
    deletePerformerIterator(iterator);
    return kalmoOk;
}

} // namespace kalmo_interactions
