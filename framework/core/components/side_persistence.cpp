// A component's side in persistence: a participant and a device that save and read nothing.
#include "kalmo/persistence.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {2, 1};

// A device and participant that have not been given their handlers: nothing is written,
// nothing read, nothing saved.
int writeNothing(Performer*, const char*, const char* const*, const char* const*, int) { return 0; }
int readNothing(Performer*, const char*, char*** names, char*** texts, int* count) {
    if (names) *names = nullptr;
    if (texts) *texts = nullptr;
    if (count) *count = 0;
    return 0;
}
int saveNothing(Performer*, char** text) {
    if (text) *text = nullptr;
    return 0;
}
int restoreNothing(Performer*, const char*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    auto* device = allocateTable<PersistenceDeviceTable>();
    auto* participant = allocateTable<PersistenceParticipantTable>();
    Performer* performer = nullptr;
    if (device && participant) {
        device->write = writeNothing;
        device->read = readNothing;
        participant->saveHandler = saveNothing;
        participant->restoreHandler = restoreNothing;
        performer = generatePersistencePerformer(instance, name, 0, nullptr, device, participant);
    }
    if (!performer) {
        std::free(device);
        std::free(participant);
    }
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<PersistencePerformerData*>(performer->data);
    PersistenceDeviceTable* device = data ? data->device : nullptr;
    PersistenceParticipantTable* participant = data ? data->participant : nullptr;
    int result = deletePersistencePerformer(instance, performer);
    std::free(device);
    std::free(participant);
    return result;
}

} // namespace

const ComponentSide persistenceSide = {
    "persistence",
    "ComponentPersistencePerformer",
    offered,
    2,
    &ComponentRecord::persistencePerformer,
    make,
    release,
};

} // namespace kalmo_components
