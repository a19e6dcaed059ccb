// Roles of "persistence" and the typed views of a performer's tables.
#pragma once

#include "kalmo/persistence.h"

namespace kalmo_persistence {

enum PersistenceRole : int {
    initiatorRole = 0,
    deviceRole = 1,
    participantRole = 2,
    persistenceRoleCount = 3,
};

inline PersistencePerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<PersistencePerformerData*>(performer->data) : nullptr;
}

inline PersistenceDeviceTable* deviceTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->device : nullptr;
}

inline PersistenceParticipantTable* participantTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->participant : nullptr;
}

} // namespace kalmo_persistence
