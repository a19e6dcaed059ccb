// Roles of "dataTransportBySharing", the fields of a performer's data that hold its tables and the
// open records kept in the instance's state word.
#pragma once

#include "../../core/model/performer_tables.h"
#include "kalmo/containers.h"
#include "kalmo/sharing.h"

namespace kalmo_sharing {

using kalmo_model::roleTableOf;

enum SharingRole : int { userRole = 0, providerRole = 1, controllerRole = 2, sharingRoleCount = 3 };

inline constexpr auto userField = &DataTransportBySharingPerformerData::user;
inline constexpr auto providerField = &DataTransportBySharingPerformerData::provider;
inline constexpr auto controllerField = &DataTransportBySharingPerformerData::controller;

inline List* openRecordsOf(InteractionInstance* instance) {
    return reinterpret_cast<List*>(instance->stateWord);
}

// Remembers a successful open; a failed allocation leaves nothing behind.
void recordOpen(InteractionInstance* instance, KalmoWord queryHandle, const KalmoWord* items,
                int count);
// Forgets the earliest open of the handle, if there is one.
void forgetOpen(InteractionInstance* instance, KalmoWord queryHandle);
// Releases every open record and the list itself.
void releaseOpenRecords(List* records);

} // namespace kalmo_sharing
