// What the logging interaction's files share; nothing here leaves libkalmo.
#pragma once

#include "../../core/model/instance_lock.h"
#include "../../core/model/performer_tables.h"
#include "kalmo/logging.h"

namespace kalmo_logging {

using kalmo_model::InstanceLock;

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
