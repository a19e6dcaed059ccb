// The persistence interaction, "persistence": an initiator (role 0) has the state of every
// participant (role 2) saved to, or restored from, a location through a device (role 1).
// The state is a set of texts keyed by the participants' performer names; participants never
// see the location or the device, and the device never interprets the texts.
//
// Save and restore hold the instance mutex while every participant's handler and the device
// run, on the initiator's thread; handlers must not wait for another thread that needs this
// instance. All entries answer 0 for success or a negative code.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"

// Role 0, the initiator; both entries are the framework's. The first non-zero result of a
// participant or of the device ends the operation and is passed back unchanged.
struct PersistenceInitiatorTable {
    int (*save)(Performer* initiator, Performer* device, const char* location);
    int (*restore)(Performer* initiator, Performer* device, const char* location);
};

// Role 1, a device; both entries are the owner's.
struct PersistenceDeviceTable {
    // Writes count sections; a text may be null (a participant with nothing to save). The
    // arrays and texts stay the framework's.
    int (*write)(Performer* device, const char* location, const char* const* names,
                 const char* const* texts, int count);
    // On success stores newly allocated (malloc) arrays of count names and count texts, each
    // name and text malloc'ed too (a text may be null); the framework releases them all. On
    // failure it hands out nothing.
    int (*read)(Performer* device, const char* location, char*** names, char*** texts, int* count);
};

// Role 2, a participant; both entries are the owner's.
struct PersistenceParticipantTable {
    // Stores a newly allocated (malloc) text, or null for nothing to save; the framework
    // releases it.
    int (*saveHandler)(Performer* participant, char** text);
    // The text of the participant's section, as the device read it; the framework's.
    int (*restoreHandler)(Performer* participant, const char* text);
};

// The performer data: one table per role in role order, null for a role not taken.
struct PersistencePerformerData {
    PersistenceInitiatorTable* initiator;
    PersistenceDeviceTable* device;
    PersistenceParticipantTable* participant;
};

// The interaction record; its instances have no state of their own.
KALMO_API Interaction* persistenceInteractionInit(void);
// Writes save and restore into the initiator table when given and makes the performer,
// unregistered; null when memory ran out. A participant's name is the key of its section
// and may be changed by the owner before a save or restore. The tables stay the owner's.
KALMO_API Performer* generatePersistencePerformer(InteractionInstance* instance, const char* name,
                                                  KalmoWord context,
                                                  PersistenceInitiatorTable* initiatorTable,
                                                  PersistenceDeviceTable* deviceTable,
                                                  PersistenceParticipantTable* participantTable);
// Releases the data record and the performer, not the tables. 0, or -5 for null.
KALMO_API int deletePersistencePerformer(InteractionInstance* instance, Performer* performer);
