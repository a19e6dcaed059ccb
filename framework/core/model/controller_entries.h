// The controller's entries that the data transport interactions share: a signal goes to the
// instance's controller, a broadcast to every other performer of two roles in turn.
#pragma once

#include <type_traits>

#include "instance_lock.h"
#include "performer_tables.h"
#include "performer_walk.h"

namespace kalmo_model {

// Answers 0 whether or not the instance has a controller with a signal handler.
template <auto controllerTable, int controllerRole>
int signalController(Performer* sender, KalmoWord signal) {
    using Table = std::remove_pointer_t<typename FieldOf<decltype(controllerTable)>::FieldType>;
    if (!sender) return kalmoInvalid;
    InstanceLock lock(sender->instance);
    callFirstOfRole<controllerTable>(sender, controllerRole, &Table::signalHandler, 0, signal);
    return kalmoOk;
}

// The performers of the first role hear the broadcast before those of the second.
template <auto firstTable, int firstRole, auto secondTable, int secondRole>
int broadcastFromController(Performer* controller) {
    if (!controller) return kalmoInvalid;
    InstanceLock lock(controller->instance);
    int status = broadcastToOthers<firstTable>(controller, firstRole);
    return status == kalmoOk ? broadcastToOthers<secondTable>(controller, secondRole) : status;
}

} // namespace kalmo_model
