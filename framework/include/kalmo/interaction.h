// The interaction model: interaction records and their registry, interaction instances,
// performers registered under numbered roles, and iteration over a role's performers.
//
// Participants never call each other; each owns performers in the instances it takes part
// in, and the interactions route calls through the entry tables of those performers.
// Performer names and entry tables belong to the performer's owner and are never copied.
#pragma once

#include "kalmo/base.h"
#include "kalmo/concurrency.h"
#include "kalmo/containers.h"

struct Interaction;
struct InteractionInstance;

using InteractionProduceEntry = InteractionInstance* (*)(Interaction* interaction,
                                                         KalmoWord produceArgument);
using InteractionDumpEntry = int (*)(InteractionInstance* instance);
using InstanceStartOperation = int (*)(InteractionInstance* instance, KalmoWord argument);
using InstanceStopOperation = int (*)(InteractionInstance* instance);
using InstanceWaitOperation = int (*)(InteractionInstance* instance);

// One per interaction, made by createInteraction and never released: instances keep
// pointing at the record they were produced from.
struct Interaction {
    const char* name;             // the registry key, e.g. "drawing"
    int roleCount;                // roles are 0 .. roleCount - 1
    const int* maximumPerRole;    // -1 unlimited, otherwise the most performers at once
    const int* restrictedPerRole; // non-zero: only _registerPerformer fills the role
    InteractionProduceEntry produce;
    InteractionDumpEntry dump;
};

enum InstanceRunState : int {
    instanceProduced = 0,
    instanceStarted = 1,
    instanceStopped = 2,
};

struct InteractionInstance {
    KalmoWord stateWord; // the interaction's own per-instance data
    Interaction* interaction;
    InstanceStartOperation start;
    InstanceStopOperation stop;
    InstanceWaitOperation wait;
    int runState;                // InstanceRunState
    KalmoWord startArgument;     // the word given to the last start
    KalmoMutex* mutex;           // re-entrant for its holder
    KalmoSyncSignal* stopSignal; // manual reset; set for good by the first stop
    List** performerLists;       // one List per role, in registration order
    int* performerCounts;        // one count per role
};

// A participant's end point in one instance. data points at the interaction's performer
// data record: one entry-table pointer per role, null for a role the performer does not play.
struct Performer {
    InteractionInstance* instance;
    const char* name;
    KalmoWord context;
    void* data;
};

struct PerformerIterator {
    List* list;
    ListIndex position; // null at the end
};

// ---- Registry ----------------------------------------------------------------------------

// Builds a new registry of the built-in interactions, replacing the previous one; instances
// produced earlier keep their records. 0, or -1 when the table cannot be made.
KALMO_API int initInteractionManagement(void);
// Stores the six values as given (nothing is copied); null when memory ran out.
KALMO_API Interaction* createInteraction(const char* name, int roleCount, const int* maximumPerRole,
                                         const int* restrictedPerRole,
                                         InteractionProduceEntry produce,
                                         InteractionDumpEntry dump);
// The registered interaction's produce entry called with the argument; null for a name not
// in the registry (exact, case-sensitive).
KALMO_API InteractionInstance* produceInteractionInstance(const char* name,
                                                          KalmoWord produceArgument);
// The instance's dump entry called with the instance; -5 for a null instance.
KALMO_API int dumpInteractionInstance(InteractionInstance* instance);

// ---- Instances ---------------------------------------------------------------------------

// For produce entries. Null when memory or a lock could not be had.
KALMO_API InteractionInstance* generateInteractionInstance(KalmoWord stateWord,
                                                           Interaction* interaction,
                                                           InstanceStartOperation start,
                                                           InstanceStopOperation stop,
                                                           InstanceWaitOperation wait);
// For dump entries, after they released the state word. Performers are left alone. 0.
KALMO_API int deleteInteractionInstance(InteractionInstance* instance);
// The standard start, stop and wait operations; -5 for a null instance.
KALMO_API int startInstance(InteractionInstance* instance, KalmoWord argument);
KALMO_API int stopInstance(InteractionInstance* instance);
KALMO_API int waitForInstanceTermination(InteractionInstance* instance);

// ---- Performers --------------------------------------------------------------------------

// Note the order: data before context. Null when memory ran out.
KALMO_API Performer* generatePerformer(InteractionInstance* instance, const char* name, void* data,
                                       KalmoWord context);
// Releases the performer record only. 0.
KALMO_API int deletePerformer(InteractionInstance* instance, Performer* performer);
// 0; -5 for a null instance or performer or a role out of range; -7 for a restricted or
// full role.
KALMO_API int registerPerformer(InteractionInstance* instance, int role, Performer* performer);
// The framework's own registration: no argument or restriction check. 0, or -7 when full.
KALMO_API int _registerPerformer(InteractionInstance* instance, int role, Performer* performer);
// Removes the earliest registration of the performer in the role. 0, or -2 when absent.
KALMO_API int unregisterPerformer(InteractionInstance* instance, int role, Performer* performer);
// The earliest performer still registered in the role; null for an empty role or a role
// out of range.
KALMO_API Performer* getSomePerformer(InteractionInstance* instance, int role);
// These take no lock: callers hold the instance mutex while the role may change.
KALMO_API PerformerIterator* createPerformerIterator(InteractionInstance* instance, int role);
KALMO_API Performer* getNextPerformer(PerformerIterator* iterator);
KALMO_API void deletePerformerIterator(PerformerIterator* iterator);
KALMO_API int getNumberOfPerformers(InteractionInstance* instance, int role);
