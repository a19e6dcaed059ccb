// Roles of "dataTransportByPassing" and the typed views of a performer's tables.
#pragma once

#include "kalmo/passing.h"

namespace kalmo_passing {

enum PassingRole : int { sinkRole = 0, sourceRole = 1, controllerRole = 2, passingRoleCount = 3 };

inline DataTransportByPassingPerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<DataTransportByPassingPerformerData*>(performer->data) : nullptr;
}

inline DataTransportByPassingSinkTable* sinkTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->sink : nullptr;
}

inline DataTransportByPassingSourceTable* sourceTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->source : nullptr;
}

inline DataTransportByPassingControllerTable* controllerTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->controller : nullptr;
}

} // namespace kalmo_passing
