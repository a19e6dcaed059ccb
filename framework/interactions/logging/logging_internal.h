// What the logging interaction's files share; nothing here leaves libkalmo.
#pragma once

#include "kalmo/logging.h"

namespace kalmo_logging {

// Holds an instance's mutex for one scope.
class InstanceLock {
public:
    explicit InstanceLock(InteractionInstance* instance) : mutex_(instance->mutex) {
        lockMutex(mutex_);
    }
    ~InstanceLock() { unlockMutex(mutex_); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    KalmoMutex* mutex_;
};

inline LoggingPerformerData* dataOf(const Performer* performer) {
    return performer ? static_cast<LoggingPerformerData*>(performer->data) : nullptr;
}

// The first performer of role 0 and its table, or null.
inline LoggingLoggerTable* loggerOf(InteractionInstance* instance, Performer** logger) {
    *logger = getSomePerformer(instance, 0);
    LoggingPerformerData* data = dataOf(*logger);
    return data ? data->logger : nullptr;
}

} // namespace kalmo_logging
