// A component's side in "persistence": a device and a participant that do nothing yet.
#include "kalmo/persistence.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {2, 1};

// A device and participant that have not been given their handlers: nothing is written,
// nothing read, nothing saved.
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

Performer* make(InteractionInstance* instance, const char* name) {
    return generateWithTables<PersistenceDeviceTable, PersistenceParticipantTable>(
        [&](PersistenceDeviceTable& device, PersistenceParticipantTable& participant) {
            device.write = answerNothing;
            device.read = readNothing;
            participant.saveHandler = saveNothing;
            participant.restoreHandler = answerNothing;
            return generatePersistencePerformer(instance, name, 0, nullptr, &device, &participant);
        });
}

} // namespace

const ComponentSide persistenceSide = {
    "persistence",
    "ComponentPersistencePerformer",
    offered,
    2,
    &ComponentRecord::persistencePerformer,
    make,
    releaseWithTables<deletePersistencePerformer, &PersistencePerformerData::device,
                      &PersistencePerformerData::participant>,
};

} // namespace kalmo_components
