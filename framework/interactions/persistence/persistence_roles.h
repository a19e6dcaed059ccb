// Roles of "persistence" and the fields of a performer's data that hold its tables.
#pragma once

#include "../../core/model/performer_tables.h"
#include "kalmo/persistence.h"

namespace kalmo_persistence {

using kalmo_model::roleTableOf;

enum PersistenceRole : int {
    initiatorRole = 0,
    deviceRole = 1,
    participantRole = 2,
    persistenceRoleCount = 3,
};

inline constexpr auto deviceField = &PersistencePerformerData::device;
inline constexpr auto participantField = &PersistencePerformerData::participant;

} // namespace kalmo_persistence
