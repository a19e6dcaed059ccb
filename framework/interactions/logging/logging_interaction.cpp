// The logging interaction's record, its performers and the controller and writer entries.
#include "../../core/model/instance_state.h"
#include "logging_internal.h"

namespace {

using namespace kalmo_logging;

// Defines the logging interaction with its three roles, logger, controller and writer, and carries
// calls from the last two to the logger. generateLoggingPerformer fills the caller's controller
// and writer tables with the entries here. Each entry locks the performer's instance, looks up the
// logger in role 0 and hands on its answer, so the logger's own code runs under that lock.
const int maximumPerRole[] = {1, 1, -1};
const int restrictedPerRole[] = {0, 0, 0};

int controllerSetLevel(Performer* controller, int level) {
    if (!controller || !controller->instance) return kalmoInvalid;
    InstanceLock lock(controller->instance);
    Performer* logger = nullptr;
    LoggingLoggerTable* table = loggerOf(controller->instance, &logger);
    // Without a logger, or with one lacking this entry, the call counts as done and gives 0.
    return table && table->setLevel ? table->setLevel(logger, level) : 0;
}

int controllerSetDestination(Performer* controller, const char* destination) {
    if (!controller || !controller->instance) return kalmoInvalid;
    InstanceLock lock(controller->instance);
    Performer* logger = nullptr;
    LoggingLoggerTable* table = loggerOf(controller->instance, &logger);
    return table && table->setDestination ? table->setDestination(logger, destination) : 0;
}

int writerLog(Performer* writer, const char* from, int priority, const char* message) {
    if (!writer || !writer->instance) return kalmoInvalid;
    // Taken before the clock is read, so that items are stamped in the order in which they are
    // written.
    InstanceLock lock(writer->instance);
    CalendarTime now{};
    // A failed clock gives an all-zero time instead of losing the item.
    if (!getLocalTime(&now)) now = CalendarTime{};
    std::uint32_t words[4];
    loggingPackTime(now, words);
    Performer* logger = nullptr;
    LoggingLoggerTable* table = loggerOf(writer->instance, &logger);
    return table && table->writeItem ? table->writeItem(logger, from, words[0], words[1], words[2],
                                                        words[3], priority, message)
                                     : 0;
}

} // namespace

KALMO_API Interaction* loggingInteractionInit(void) {
    return createInteraction("logging", 3, maximumPerRole, restrictedPerRole,
                             kalmo_model::generatePlainInstance, kalmo_model::dumpPlainInstance);
}

KALMO_API Performer* generateLoggingPerformer(InteractionInstance* instance, const char* name,
                                              KalmoWord context, LoggingLoggerTable* loggerTable,
                                              LoggingControllerTable* controllerTable,
                                              LoggingWriterTable* writerTable) {
    // The logger table arrives filled by its owner; the other two are the caller's storage,
    // written to here, and either may be null for a role the performer does not play.
    return kalmo_model::generateTablePerformer(
        instance, name, context, LoggingPerformerData{loggerTable, controllerTable, writerTable},
        [&] {
            if (controllerTable) {
                controllerTable->setLevel = controllerSetLevel;
                controllerTable->setDestination = controllerSetDestination;
            }
            if (writerTable) writerTable->log = writerLog;
        });
}

KALMO_API int deleteLoggingPerformer(InteractionInstance* instance, Performer* performer) {
    return kalmo_model::deleteTablePerformer(instance, performer);
}
