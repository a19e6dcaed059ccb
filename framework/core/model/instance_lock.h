// Holds an interaction instance's re-entrant mutex for a scope, also when a stopped framework
// thread unwinds through a handler.
#pragma once

#include "kalmo/concurrency.h"
#include "kalmo/interaction.h"

namespace kalmo_model {

class InstanceLock {
public:
    explicit InstanceLock(InteractionInstance* instance)
        : mutex_(instance ? instance->mutex : nullptr) {
        if (mutex_) lockMutex(mutex_);
    }
    // A performer outside any instance holds nothing, so that the request can still give its
    // own answer for a missing table.
    explicit InstanceLock(Performer* performer)
        : InstanceLock(performer ? performer->instance : nullptr) {}
    ~InstanceLock() {
        if (mutex_) unlockMutex(mutex_);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    KalmoMutex* mutex_;
};

} // namespace kalmo_model
