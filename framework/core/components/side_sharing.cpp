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
    // Each output is optional, and those given are cleared, so a caller that looks at them after
    // the answer 0 finds a null list and a count of 0 rather than leftovers.
    if (queryHandle) *queryHandle = 0;
    if (items) *items = nullptr;
    if (count) *count = 0;
    return 0;
}

Performer* make(InteractionInstance* instance, const char* name) {
    return generateWithTables<DataTransportBySharingUserTable, DataTransportBySharingProviderTable>(
        [&](DataTransportBySharingUserTable& user, DataTransportBySharingProviderTable& provider) {
            // Assigning answerNothing picks the version with that handler's own parameters, so one
            // template serves these differing signatures as long as they return int.
            provider.openHandler = openNothing;
            provider.closeHandler = answerNothing;
            provider.accessHandler = answerNothing;
            provider.getStatusHandler = answerNothing;
            provider.modifyHandler = answerNothing;
            provider.deleteHandler = answerNothing;
            provider.compareHandler = answerNothing;
            provider.broadcastHandler = answerNothing;
            user.notificationHandler = answerNothing;
            user.broadcastHandler = answerNothing;
            // The provider goes before the user here, the reverse of the order in the template
            // list above.
            return generateDataTransportBySharingPerformer(instance, name, 0, &provider, &user,
                                                           nullptr);
        });
}

} // namespace

// The values are positional and follow the members of ComponentSide. Both tables made above are
// named for release, so that leaving frees each of them.
const ComponentSide sharingSide = {
    "dataTransportBySharing",
    "ComponentDataTransportBySharingPerformer",
    offered,
    2,
    &ComponentRecord::sharingPerformer,
    make,
    releaseWithTables<deleteDataTransportBySharingPerformer,
                      &DataTransportBySharingPerformerData::user,
                      &DataTransportBySharingPerformerData::provider>,
};

} // namespace kalmo_components
