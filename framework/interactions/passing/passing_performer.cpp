// The framework entries of "dataTransportByPassing": the sink's requests go to the one source,
// the source's blocks to the one sink, signals to the controller.
#include "../../core/model/controller_entries.h"
#include "../../core/model/instance_lock.h"
#include "kalmo/interaction.h"
#include "kalmo/passing.h"
#include "passing_roles.h"

using kalmo_model::callFirstOfRole;
using kalmo_model::InstanceLock;
using namespace kalmo_passing;

namespace {

using SourceTable = DataTransportByPassingSourceTable;

// Carries calls between the participants of one passing instance. Generation writes these
// functions into the tables a performer brings, beside the handlers its owner has set. A call on a
// sink's table then runs the matching handler of the registered source, a piped block runs the
// sink's pipeHandler, and a signal goes to the controller. What the handler answers is handed back
// to the caller, and a request without a source gives kalmoFailed. Open, get status and pipe hold
// the instance mutex while the handler runs.
int sinkOpen(Performer* sink, const char* sourceSpecification, KalmoWord* handle) {
    // The null test has to come before the lock, which already reads the performer's instance.
    if (!sink) return kalmoInvalid;
    InstanceLock lock(sink->instance);
    return callFirstOfRole<sourceField>(sink, sourceRole, &SourceTable::openHandler, kalmoFailed,
                                        sourceSpecification, handle);
}

// Close, control and get control stay outside the instance mutex: a control request from the
// user-interface thread must never queue behind a pipe delivery in progress.
int sinkClose(Performer* sink, KalmoWord handle, KalmoWord) {
    if (!sink) return kalmoInvalid;
    return callFirstOfRole<sourceField>(sink, sourceRole, &SourceTable::closeHandler, kalmoFailed,
                                        handle);
}

int sinkControl(Performer* sink, KalmoWord word, const char* controlText) {
    if (!sink) return kalmoInvalid;
    return callFirstOfRole<sourceField>(sink, sourceRole, &SourceTable::controlHandler, kalmoFailed,
                                        word, controlText);
}

int sinkGetControl(Performer* sink, KalmoWord word, char** controlText) {
    if (!sink) return kalmoInvalid;
    return callFirstOfRole<sourceField>(sink, sourceRole, &SourceTable::getControlHandler,
                                        kalmoFailed, word, controlText);
}

int sinkGetStatus(Performer* sink, KalmoWord word, KalmoWord* status) {
    if (!sink) return kalmoInvalid;
    // The lock lasts until the return, so the source's handler runs under the mutex and a status
    // request waits for a pipe delivery in progress.
    InstanceLock lock(sink->instance);
    return callFirstOfRole<sourceField>(sink, sourceRole, &SourceTable::getStatusHandler,
                                        kalmoFailed, word, status);
}

// The block goes to the sink as it is; without a sink it is dropped.
int sourcePipe(Performer* source, KalmoWord channel, const void* data, int length) {
    if (!source) return kalmoInvalid;
    InstanceLock lock(source->instance);
    // kalmoOk is the answer when no sink is registered. With one, its own answer comes back to the
    // producer, negative values included. The data pointer is passed on without a copy.
    return callFirstOfRole<sinkField>(source, sinkRole,
                                      &DataTransportByPassingSinkTable::pipeHandler, kalmoOk,
                                      channel, data, length);
}

constexpr auto signalController = kalmo_model::signalController<controllerField, controllerRole>;
// The source field and role are named before the sink's, and sources are told first; a performer
// in both roles is called once through each table.
constexpr auto controllerBroadcast =
    kalmo_model::broadcastFromController<sourceField, sourceRole, sinkField, sinkRole>;

} // namespace

KALMO_API Performer* generateDataTransportByPassingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportByPassingSourceTable* sourceTable, DataTransportByPassingSinkTable* sinkTable,
    DataTransportByPassingControllerTable* controllerTable) {
    // The data record lists the sink table first, while the parameters start with the source
    // table, so the order must be watched when either changes.
    return kalmo_model::generateTablePerformer(
        instance, name, context,
        DataTransportByPassingPerformerData{sinkTable, sourceTable, controllerTable}, [&] {
            // Any of the three tables may be null, and then its entries are skipped. Just the
            // framework's entries are assigned; handlers set by the owner before generation stay
            // as they are.
            if (sinkTable) {
                sinkTable->open = sinkOpen;
                sinkTable->close = sinkClose;
                sinkTable->control = sinkControl;
                sinkTable->getControl = sinkGetControl;
                sinkTable->getStatus = sinkGetStatus;
                sinkTable->signal = signalController;
            }
            if (sourceTable) {
                sourceTable->pipe = sourcePipe;
                sourceTable->signal = signalController;
            }
            if (controllerTable) controllerTable->broadcast = controllerBroadcast;
        });
}

KALMO_API int deleteDataTransportByPassingPerformer(InteractionInstance* instance,
                                                    Performer* performer) {
    return kalmo_model::deleteTablePerformer(instance, performer);
}
