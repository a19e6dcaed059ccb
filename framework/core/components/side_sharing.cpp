// A component's side in "dataTransportBySharing": a user and a provider that do nothing yet.
#include "kalmo/sharing.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {0, 1};

// A provider that has not been given its handlers yet: it finds nothing and changes nothing.
int openNothing(Performer*, Performer*, const char*, KalmoWord* queryHandle, KalmoWord** items,
                int* count) {
    if (queryHandle) *queryHandle = 0;
    if (items) *items = nullptr;
    if (count) *count = 0;
    return 0;
}
int closeNothing(Performer*, KalmoWord) { return 0; }
int accessNothing(Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord, KalmoWord) { return 0; }
int statusNothing(Performer*, KalmoWord, KalmoWord) { return 0; }
int modifyNothing(Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord) { return 0; }
int deleteNothing(Performer*, KalmoWord) { return 0; }
int compareNothing(Performer*, KalmoWord, KalmoWord) { return 0; }
int ignoreBroadcast(Performer*) { return 0; }
int ignoreNotification(Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    OwnedTables<DataTransportBySharingUserTable, DataTransportBySharingProviderTable> tables;
    if (!tables.allMade()) return nullptr;
    auto* user = tables.get<DataTransportBySharingUserTable>();
    auto* provider = tables.get<DataTransportBySharingProviderTable>();
    provider->openHandler = openNothing;
    provider->closeHandler = closeNothing;
    provider->accessHandler = accessNothing;
    provider->getStatusHandler = statusNothing;
    provider->modifyHandler = modifyNothing;
    provider->deleteHandler = deleteNothing;
    provider->compareHandler = compareNothing;
    provider->broadcastHandler = ignoreBroadcast;
    user->notificationHandler = ignoreNotification;
    user->broadcastHandler = ignoreBroadcast;
    return tables.keptBy(
        generateDataTransportBySharingPerformer(instance, name, 0, provider, user, nullptr));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&DataTransportBySharingPerformerData::user,
                             &DataTransportBySharingPerformerData::provider>(
        instance, performer, deleteDataTransportBySharingPerformer);
}

} // namespace

const ComponentSide sharingSide = {
    "dataTransportBySharing",
    "ComponentDataTransportBySharingPerformer",
    offered,
    2,
    &ComponentRecord::sharingPerformer,
    make,
    release,
};

} // namespace kalmo_components
