// Performers: making, registering and unregistering them in roles, and iterating a role.
#include <cstdlib>

#include "kalmo/interaction.h"

namespace {

// Valid roles run from 0 to roleCount - 1. A null instance, or one without an interaction, has
// none, so the functions below can use this as their only check before indexing the lists and
// counts.
bool roleInRange(const InteractionInstance* instance, int role) {
    return instance && instance->interaction && role >= 0 &&
           role < instance->interaction->roleCount;
}

} // namespace

KALMO_API Performer* generatePerformer(InteractionInstance* instance, const char* name, void* data,
                                       KalmoWord context) {
    auto* performer = static_cast<Performer*>(std::malloc(sizeof(Performer)));
    // On failure the data still belongs to the caller; generateTablePerformer frees its record in
    // that case.
    if (!performer) return nullptr;
    *performer = Performer{instance, name, context, data};
    return performer;
}

// Frees the record only. It is not taken out of any role, so unregister it first while its
// instance is still in use, or a later walk reaches freed memory. The data stays with its owner.
KALMO_API int deletePerformer(InteractionInstance*, Performer* performer) {
    std::free(performer);
    return kalmoOk;
}

KALMO_API int registerPerformer(InteractionInstance* instance, int role, Performer* performer) {
    if (!performer || !roleInRange(instance, role)) return kalmoInvalid;
    const int* restricted = instance->interaction->restrictedPerRole;
    // A non-zero entry closes the role to this function. _registerPerformer does not look at the
    // restriction and can still fill such a role.
    if (restricted && restricted[role]) return kalmoRoleFull;
    return _registerPerformer(instance, role, performer);
}

KALMO_API int _registerPerformer(InteractionInstance* instance, int role, Performer* performer) {
    // Unchecked by contract, but a role outside the arrays must not write past them.
    if (!roleInRange(instance, role)) return kalmoInvalid;
    // Held over the limit check, the insertion and the count, so two threads cannot both take the
    // last free place.
    lockMutex(instance->mutex);
    int result = kalmoOk;
    const int* maximum = instance->interaction->maximumPerRole;
    const int limit = maximum ? maximum[role] : -1;
    // A limit of -1, or no table of maximums, means unlimited. With a limit of 2, the second
    // performer gives 1 + 1 = 2 and is added; the third gives 3 and is refused.
    if (limit != -1 && instance->performerCounts[role] + 1 > limit) {
        result = kalmoRoleFull;
    } else if (!listAdd(instance->performerLists[role], 0,
                        reinterpret_cast<KalmoWord>(performer))) {
        // Counting a performer that is not listed would desynchronise count and list.
        result = kalmoFailed;
    } else {
        ++instance->performerCounts[role];
    }
    unlockMutex(instance->mutex);
    return result;
}

KALMO_API int unregisterPerformer(InteractionInstance* instance, int role, Performer* performer) {
    if (!roleInRange(instance, role)) return kalmoNotFound;
    lockMutex(instance->mutex);
    int result = kalmoNotFound;
    // The count drops only when an entry was really removed. A performer registered twice is
    // listed twice, and each call takes out one entry.
    if (listRemoveElement(instance->performerLists[role], reinterpret_cast<KalmoWord>(performer))) {
        --instance->performerCounts[role];
        result = kalmoOk;
    }
    unlockMutex(instance->mutex);
    return result;
}

// Takes no lock itself; signalController holds the instance's mutex around the lookup and the call
// that follows.
KALMO_API Performer* getSomePerformer(InteractionInstance* instance, int role) {
    if (!roleInRange(instance, role)) return nullptr;
    List* list = instance->performerLists[role];
    return reinterpret_cast<Performer*>(listAt(list, listCreateIndex(list, 1)));
}

// The iterator walks the live list, not a copy, and does not lock. Hold the instance's mutex for
// the whole walk, as broadcastFromController does.
KALMO_API PerformerIterator* createPerformerIterator(InteractionInstance* instance, int role) {
    auto* iterator = static_cast<PerformerIterator*>(std::malloc(sizeof(PerformerIterator)));
    if (!iterator) return nullptr;
    // A role out of range iterates as an empty role rather than reading past the arrays.
    List* list = roleInRange(instance, role) ? instance->performerLists[role] : nullptr;
    *iterator = PerformerIterator{list, list ? listCreateIndex(list, 1) : nullptr};
    return iterator;
}

KALMO_API Performer* getNextPerformer(PerformerIterator* iterator) {
    // A null position means an empty role or the end of the list, so calling again after the end
    // keeps answering null.
    if (!iterator || !iterator->position) return nullptr;
    auto* performer = reinterpret_cast<Performer*>(listAt(iterator->list, iterator->position));
    listIndexInc(&iterator->position);
    return performer;
}

KALMO_API void deletePerformerIterator(PerformerIterator* iterator) { std::free(iterator); }

// Reads the count without locking. A role out of range answers 0, just like an empty one.
KALMO_API int getNumberOfPerformers(InteractionInstance* instance, int role) {
    return roleInRange(instance, role) ? instance->performerCounts[role] : 0;
}
