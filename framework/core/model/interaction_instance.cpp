// Interaction instances: making and deleting them, their run state and the wait for their stop.
#include <cstdlib>

#include "kalmo/interaction.h"

namespace {

// Also runs on a half-built instance: calloc left unmade lists null, so the array is checked
// before the walk and each slot before its deletion. The instance itself goes last because every
// part is reached through it. Performers still listed are not deleted.
void releaseParts(InteractionInstance* instance, int roleCount) {
    if (instance->performerLists) {
        for (int role = 0; role < roleCount; ++role)
            if (instance->performerLists[role]) listDelete(instance->performerLists[role]);
    }
    std::free(instance->performerLists);
    std::free(instance->performerCounts);
    deleteSyncSignal(instance->stopSignal);
    deleteMutex(instance->mutex);
    std::free(instance);
}

// A missing interaction or a negative role count becomes 0, so the sizes and loops built on it
// never see a negative number.
int roleCountOf(const InteractionInstance* instance) {
    return instance->interaction && instance->interaction->roleCount > 0
               ? instance->interaction->roleCount
               : 0;
}

} // namespace

KALMO_API InteractionInstance* generateInteractionInstance(KalmoWord stateWord,
                                                           Interaction* interaction,
                                                           InstanceStartOperation start,
                                                           InstanceStopOperation stop,
                                                           InstanceWaitOperation wait) {
    if (!interaction) return nullptr;
    auto* instance = static_cast<InteractionInstance*>(std::calloc(1, sizeof(InteractionInstance)));
    if (!instance) return nullptr;
    instance->stateWord = stateWord;
    instance->interaction = interaction;
    instance->start = start;
    instance->stop = stop;
    instance->wait = wait;
    instance->runState = instanceProduced;
    instance->startArgument = 0;

    const int roleCount = roleCountOf(instance);
    instance->mutex = createMutex();
    // Starts unset. Once stopInstance has set it, it stays set, so waiters that come after the
    // stop return too.
    instance->stopSignal = createSyncSignal(1, 0);
    // calloc(0) may answer null; one spare slot keeps "no memory" distinguishable.
    instance->performerLists = static_cast<List**>(std::calloc(roleCount + 1, sizeof(List*)));
    instance->performerCounts = static_cast<int*>(std::calloc(roleCount + 1, sizeof(int)));
    bool complete = instance->mutex && instance->stopSignal && instance->performerLists &&
                    instance->performerCounts;
    // Ends at the first list that cannot be made; the slots after it stay null, which releaseParts
    // skips.
    for (int role = 0; complete && role < roleCount; ++role) {
        instance->performerLists[role] = listGenerate(0, nullptr);
        complete = instance->performerLists[role] != nullptr;
    }
    if (!complete) {
        releaseParts(instance, roleCount);
        return nullptr;
    }
    return instance;
}

KALMO_API int deleteInteractionInstance(InteractionInstance* instance) {
    if (!instance) return kalmoOk;
    // The role count is read from the interaction, so that record must still be alive when its
    // instances are deleted.
    releaseParts(instance, roleCountOf(instance));
    return kalmoOk;
}

// Records the state and the argument but leaves the stop signal alone: after a stop and a restart,
// waiters still return at once.
KALMO_API int startInstance(InteractionInstance* instance, KalmoWord argument) {
    if (!instance) return kalmoInvalid;
    lockMutex(instance->mutex);
    instance->runState = instanceStarted;
    instance->startArgument = argument;
    unlockMutex(instance->mutex);
    return kalmoOk;
}

KALMO_API int stopInstance(InteractionInstance* instance) {
    if (!instance) return kalmoInvalid;
    lockMutex(instance->mutex);
    // The state changes before the signal is set, so a waiter released by this stop does not find
    // the state from before it.
    instance->runState = instanceStopped;
    setSyncSignal(instance->stopSignal);
    unlockMutex(instance->mutex);
    return kalmoOk;
}

KALMO_API int waitForInstanceTermination(InteractionInstance* instance) {
    if (!instance) return kalmoInvalid;
    // Waits with no limit and without taking the instance's mutex. stopInstance needs that mutex
    // to set the signal, so a caller that holds it while waiting here keeps another thread's stop
    // from getting through.
    receiveSyncSignal(-1, instance->stopSignal);
    return kalmoOk;
}
