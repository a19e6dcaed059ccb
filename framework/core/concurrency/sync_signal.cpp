// Sync signals with manual or automatic reset: set, clear and a wait with a time limit.
#include <new>

#include "blocking_point.h"

// Lets threads wait for a flag that others set and clear, always under the waitable's lock.
// Waiting goes through the common blocking point, so framework threads can be stopped or suspended
// meanwhile. With automatic reset, a successful wait also clears the flag.
struct KalmoSyncSignal {
    kalmo::concurrency::Waitable waitable;
    bool manualReset;
    bool set; // guarded by waitable.lock
};

using namespace kalmo::concurrency;

KALMO_API KalmoSyncSignal* createSyncSignal(int manualReset, int initiallySet) {
    auto* signal = new (std::nothrow) KalmoSyncSignal;
    if (signal != nullptr) {
        signal->manualReset = manualReset != 0;
        signal->set = initiallySet != 0;
    }
    return signal;
}

// Null is allowed. No thread may still be waiting on the signal or using it.
KALMO_API int deleteSyncSignal(KalmoSyncSignal* signal) {
    delete signal;
    return 0;
}

KALMO_API int setSyncSignal(KalmoSyncSignal* signal) {
    if (signal == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> held(signal->waitable.lock);
    signal->set = true;
    // Wakes all waiters even with automatic reset: of three, the first to regain the lock clears
    // the flag and the others wait on. Waking just one could pick a suspended thread, which would
    // not take the signal.
    signal->waitable.changed.notify_all();
    return 1;
}

KALMO_API int clearSyncSignal(KalmoSyncSignal* signal) {
    if (signal == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> held(signal->waitable.lock);
    // Needs no wake-up, since clearing cannot make a waiter ready.
    signal->set = false;
    return 1;
}

KALMO_API int receiveSyncSignal(std::int32_t time, KalmoSyncSignal* signal) {
    if (signal == nullptr) {
        return 0;
    }
    // Testing and clearing happen under one lock, so one automatic signal releases one waiter. The
    // flag is tested before the deadline, so a signal already set is received even when the time
    // is up.
    WaitOutcome outcome = waitAtBlockingPoint(signal->waitable, deadlineAfter(time), [signal] {
        if (!signal->set) {
            return false;
        }
        if (!signal->manualReset) {
            signal->set = false;
        }
        return true;
    });
    return outcome == WaitOutcome::timedOut ? -3 : 0;
}
