// Calls a visitor for every performer of a role except the caller, in registration order.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"
#include "performer_tables.h"

namespace kalmo_model {

template <typename Visit>
int forEachOther(Performer* caller, int role, Visit visit) {
    PerformerIterator* iterator = createPerformerIterator(caller->instance, role);
    if (!iterator) return kalmoFailed;
    while (Performer* performer = getNextPerformer(iterator))
        if (performer != caller) visit(performer);
    deletePerformerIterator(iterator);
    return kalmoOk;
}

// Calls the broadcast handler of every other performer of the role that has one.
template <auto table>
int broadcastToOthers(Performer* caller, int role) {
    return forEachOther(caller, role, [](Performer* performer) {
        auto* found = roleTableOf<table>(performer);
        if (found && found->broadcastHandler) found->broadcastHandler(performer);
    });
}

} // namespace kalmo_model
