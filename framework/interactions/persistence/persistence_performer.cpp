// The framework entries of "persistence": a save collects every participant's section for the
// device to write, a restore hands each participant its section of what the device read.
#include <cstdlib>
#include <cstring>

#include "../../core/model/instance_lock.h"
#include "kalmo/interaction.h"
#include "kalmo/persistence.h"
#include "persistence_roles.h"

using kalmo_model::InstanceLock;
using namespace kalmo_persistence;

namespace {

// Everything a save collected; released whatever happened.
struct SavedSections {
    // The name pointers are borrowed from the performers; only the array itself is released.
    const char** names = nullptr;
    char** texts = nullptr;
    int count = 0;

    // Also copes with a half-made object: either array may be null, and a text nobody stored is
    // null, which free ignores.
    ~SavedSections() {
        if (texts)
            for (int i = 0; i < count; ++i) std::free(texts[i]);
        std::free(texts);
        std::free(names);
    }
};

// Everything a device read; names and texts are ours to release.
struct ReadSections {
    char** names = nullptr;
    char** texts = nullptr;
    int count = 0;

    // The arrays are checked separately, because a device may deliver names without texts.
    ~ReadSections() {
        for (int i = 0; i < count; ++i) {
            if (names) std::free(names[i]);
            if (texts) std::free(texts[i]);
        }
        std::free(names);
        std::free(texts);
    }
};

// Gathers all sections first and calls the device once, so a failing participant means nothing is
// written. The lock is held throughout, so the handlers run with the instance's mutex taken.
int save(Performer* initiator, Performer* device, const char* location) {
    if (!initiator) return kalmoInvalid;
    PersistenceDeviceTable* deviceTable = roleTableOf<deviceField>(device);
    if (!deviceTable || !deviceTable->write) return kalmoInvalid;
    InteractionInstance* instance = initiator->instance;
    InstanceLock lock(instance);

    SavedSections sections;
    int participants = getNumberOfPerformers(instance, participantRole);
    if (participants < 0) participants = 0;
    // One spare slot: an allocation of nothing may answer null.
    sections.names = static_cast<const char**>(std::calloc(participants + 1, sizeof(char*)));
    // Zeroed memory matters: a participant without a saveHandler leaves its slot null, which
    // reaches the device as a section without text.
    sections.texts = static_cast<char**>(std::calloc(participants + 1, sizeof(char*)));
    PerformerIterator* iterator = createPerformerIterator(instance, participantRole);
    if (!sections.names || !sections.texts || !iterator) {
        // The arrays are freed by the destructor of sections, but the iterator has no owner and
        // must be deleted by hand.
        if (iterator) deletePerformerIterator(iterator);
        return kalmoFailed;
    }
    int status = kalmoOk;
    // The bound keeps slots inside the arrays: with 3 participants the last slot is 2. The null
    // check covers an iterator that ends sooner.
    while (sections.count < participants) {
        Performer* participant = getNextPerformer(iterator);
        if (!participant) break;
        // Counted before the handler runs, so a text stored by a handler that then fails is still
        // freed.
        int slot = sections.count++;
        sections.names[slot] = participant->name;
        PersistenceParticipantTable* table = roleTableOf<participantField>(participant);
        if (table && table->saveHandler)
            status = table->saveHandler(participant, &sections.texts[slot]);
        if (status != kalmoOk) break;
    }
    deletePerformerIterator(iterator);
    if (status != kalmoOk) return status;
    // Names and texts are lent for this call only; a device that wants to keep them must copy
    // them.
    return deviceTable->write(device, location, sections.names, sections.texts, sections.count);
}

// Answers the index of the first exact match, or -1. With the same name at 1 and 3 it answers 1,
// so later duplicates are ignored.
int findSection(const ReadSections& sections, const char* name) {
    if (!name || !sections.names) return -1;
    for (int i = 0; i < sections.count; ++i)
        if (sections.names[i] && std::strcmp(sections.names[i], name) == 0) return i;
    return -1;
}

// Walks the participants, not the sections: handlers run in the iterator's order, a section
// without a participant is skipped, and a participant without a section is not called.
int restore(Performer* initiator, Performer* device, const char* location) {
    if (!initiator) return kalmoInvalid;
    PersistenceDeviceTable* deviceTable = roleTableOf<deviceField>(device);
    if (!deviceTable || !deviceTable->read) return kalmoInvalid;
    InteractionInstance* instance = initiator->instance;
    InstanceLock lock(instance);

    char** names = nullptr;
    char** texts = nullptr;
    int count = 0;
    int status = deviceTable->read(device, location, &names, &texts, &count);
    // Ownership of the arrays passes to this function only with kalmoOk.
    if (status != kalmoOk) return status;
    ReadSections sections;
    sections.names = names;
    sections.texts = texts;
    // A negative count becomes 0, so neither the search nor the destructor walks the arrays.
    sections.count = count > 0 ? count : 0;
    if (sections.count == 0) return kalmoOk;

    PerformerIterator* iterator = createPerformerIterator(instance, participantRole);
    if (!iterator) return kalmoFailed;
    while (Performer* participant = getNextPerformer(iterator)) {
        int section = findSection(sections, participant->name);
        if (section < 0) continue;
        PersistenceParticipantTable* table = roleTableOf<participantField>(participant);
        if (!table || !table->restoreHandler) continue;
        status =
            table->restoreHandler(participant, sections.texts ? sections.texts[section] : nullptr);
        // Participants served before the failure keep what they were given; nothing is rolled
        // back.
        if (status != kalmoOk) break;
    }
    deletePerformerIterator(iterator);
    return status;
}

} // namespace

KALMO_API Performer* generatePersistencePerformer(InteractionInstance* instance, const char* name,
                                                  KalmoWord context,
                                                  PersistenceInitiatorTable* initiatorTable,
                                                  PersistenceDeviceTable* deviceTable,
                                                  PersistenceParticipantTable* participantTable) {
    // The performer's data holds the addresses of the tables, not copies, so the caller must keep
    // them alive as long as the performer.
    return kalmo_model::generateTablePerformer(
        instance, name, context,
        PersistencePerformerData{initiatorTable, deviceTable, participantTable}, [&] {
            if (initiatorTable) {
                initiatorTable->save = save;
                initiatorTable->restore = restore;
            }
        });
}

KALMO_API int deletePersistencePerformer(InteractionInstance* instance, Performer* performer) {
    return kalmo_model::deleteTablePerformer(instance, performer);
}
