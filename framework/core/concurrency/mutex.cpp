// Re-entrant framework mutexes that know their holder, released when a holding thread ends.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "held_mutexes.h"
#include "kalmo/concurrency.h"

struct KalmoMutex {
    std::recursive_mutex lock;
    std::atomic<std::uint64_t> owner{0}; // caller identity of the holder, 0 when unowned
    int depth = 0;                       // written by the holder only
    KalmoMutex* nextHeld = nullptr;      // the holder's list of held mutexes
};

namespace kalmo::concurrency {
namespace {

std::atomic<std::uint64_t> lastCallerIdentity{0};

// Never reused, unlike platform thread identifiers.
std::uint64_t callerIdentity() {
    thread_local const std::uint64_t identity = ++lastCallerIdentity;
    return identity;
}

thread_local KalmoMutex* heldMutexes = nullptr;

void forgetHeld(KalmoMutex* mutex) {
    for (KalmoMutex** link = &heldMutexes; *link != nullptr; link = &(*link)->nextHeld) {
        if (*link == mutex) {
            *link = mutex->nextHeld;
            mutex->nextHeld = nullptr;
            return;
        }
    }
}

void releaseFully(KalmoMutex* mutex) {
    int depth = mutex->depth;
    mutex->depth = 0;
    mutex->owner.store(0);
    for (; depth > 0; --depth) {
        mutex->lock.unlock();
    }
}

} // namespace

void releaseHeldMutexes() {
    while (heldMutexes != nullptr) {
        KalmoMutex* mutex = heldMutexes;
        heldMutexes = mutex->nextHeld;
        mutex->nextHeld = nullptr;
        releaseFully(mutex);
    }
}

} // namespace kalmo::concurrency

using namespace kalmo::concurrency;

KALMO_API KalmoMutex* createMutex(void) { return new (std::nothrow) KalmoMutex; }

KALMO_API int deleteMutex(KalmoMutex* mutex) {
    if (mutex == nullptr) {
        return 0;
    }
    if (mutex->owner.load() == callerIdentity()) {
        forgetHeld(mutex);
        releaseFully(mutex);
    }
    delete mutex;
    return 0;
}

KALMO_API int lockMutex(KalmoMutex* mutex) {
    if (mutex == nullptr) {
        return -1;
    }
    try {
        mutex->lock.lock();
    } catch (...) {
        return -1; // the platform refused, e.g. the re-entry count is exhausted
    }
    if (mutex->depth++ == 0) {
        mutex->owner.store(callerIdentity());
        mutex->nextHeld = heldMutexes;
        heldMutexes = mutex;
    }
    return 0;
}

KALMO_API int unlockMutex(KalmoMutex* mutex) {
    // Only the holder may release; releasing an unowned standard mutex is undefined.
    if (mutex == nullptr || mutex->owner.load() != callerIdentity()) {
        return 0;
    }
    if (--mutex->depth == 0) {
        mutex->owner.store(0);
        forgetHeld(mutex);
    }
    mutex->lock.unlock();
    return 1;
}
