// A component's side in sharing: a user and a provider that find and change nothing.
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
    auto* user = allocateTable<DataTransportBySharingUserTable>();
    auto* provider = allocateTable<DataTransportBySharingProviderTable>();
    Performer* performer = nullptr;
    if (user && provider) {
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
        performer =
            generateDataTransportBySharingPerformer(instance, name, 0, provider, user, nullptr);
    }
    if (!performer) {
        std::free(user);
        std::free(provider);
    }
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<DataTransportBySharingPerformerData*>(performer->data);
    DataTransportBySharingUserTable* user = data ? data->user : nullptr;
    DataTransportBySharingProviderTable* provider = data ? data->provider : nullptr;
    int result = deleteDataTransportBySharingPerformer(instance, performer);
    std::free(user);
    std::free(provider);
    return result;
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
