// Holds an interaction instance's re-entrant mutex for a scope, also when a stopped framework
// thread unwinds through a handler.
#pragma once

#include "kalmo/concurrency.h"
#include "kalmo/interaction.h"

namespace kalmo_interactions {

class InstanceLock {
public:
    explicit InstanceLock(InteractionInstance* instance) : instance_(instance) {
        lockMutex(instance_->mutex);
    }
    ~InstanceLock() { unlockMutex(instance_->mutex); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    InteractionInstance* instance_;
};

} // namespace kalmo_interactions
