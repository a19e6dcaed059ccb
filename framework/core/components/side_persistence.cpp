// A component's side in "persistence": a device and a participant that do nothing yet.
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
    OwnedTables<PersistenceDeviceTable, PersistenceParticipantTable> tables;
    if (!tables.allMade()) return nullptr;
    auto* device = tables.get<PersistenceDeviceTable>();
    auto* participant = tables.get<PersistenceParticipantTable>();
    device->write = writeNothing;
    device->read = readNothing;
    participant->saveHandler = saveNothing;
    participant->restoreHandler = restoreNothing;
    return tables.keptBy(
        generatePersistencePerformer(instance, name, 0, nullptr, device, participant));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&PersistencePerformerData::device,
                             &PersistencePerformerData::participant>(instance, performer,
                                                                     deletePersistencePerformer);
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
