// Roles of "dataTransportBySharing", the typed views of a performer's tables and the open
// records kept in the instance's state word.
#pragma once

#include "kalmo/containers.h"
#include "kalmo/sharing.h"

namespace kalmo_sharing {

enum SharingRole : int { userRole = 0, providerRole = 1, controllerRole = 2, sharingRoleCount = 3 };

inline DataTransportBySharingPerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<DataTransportBySharingPerformerData*>(performer->data) : nullptr;
}

inline DataTransportBySharingUserTable* userTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->user : nullptr;
}

inline DataTransportBySharingProviderTable* providerTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->provider : nullptr;
}

inline DataTransportBySharingControllerTable* controllerTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->controller : nullptr;
}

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
