// Passing performers: sink requests routed to the source, pipe deliveries, signals, broadcasts.
#include <cstdlib>

#include "../common/instance_lock.h"
#include "../common/performer_walk.h"
#include "kalmo/interaction.h"
#include "kalmo/passing.h"
#include "passing_roles.h"

using kalmo_interactions::forEachOther;
using kalmo_interactions::InstanceLock;
using namespace kalmo_passing;

namespace {

// The one source of the caller's instance with the table its request needs, or null.
DataTransportByPassingSourceTable* sourceOf(Performer* sink, Performer** source) {
    *source = getSomePerformer(sink->instance, sourceRole);
    return sourceTableOf(*source);
}

int sinkOpen(Performer* sink, const char* sourceSpecification, KalmoWord* handle) {
    if (!sink) return kalmoInvalid;
    InstanceLock lock(sink->instance);
    Performer* source = nullptr;
    auto* table = sourceOf(sink, &source);
    if (!table || !table->openHandler) return kalmoFailed;
    return table->openHandler(source, sourceSpecification, handle);
}

// Close, control and get control stay outside the instance mutex: a control request from the
// user-interface thread must never queue behind a pipe delivery in progress.
int sinkClose(Performer* sink, KalmoWord handle, KalmoWord) {
    if (!sink) return kalmoInvalid;
    Performer* source = nullptr;
    auto* table = sourceOf(sink, &source);
    if (!table || !table->closeHandler) return kalmoFailed;
    return table->closeHandler(source, handle);
}

int sinkControl(Performer* sink, KalmoWord word, const char* controlText) {
    if (!sink) return kalmoInvalid;
    Performer* source = nullptr;
    auto* table = sourceOf(sink, &source);
    if (!table || !table->controlHandler) return kalmoFailed;
    return table->controlHandler(source, word, controlText);
}

int sinkGetControl(Performer* sink, KalmoWord word, char** controlText) {
    if (!sink) return kalmoInvalid;
    Performer* source = nullptr;
    auto* table = sourceOf(sink, &source);
    if (!table || !table->getControlHandler) return kalmoFailed;
    return table->getControlHandler(source, word, controlText);
}

int sinkGetStatus(Performer* sink, KalmoWord word, KalmoWord* status) {
    if (!sink) return kalmoInvalid;
    InstanceLock lock(sink->instance);
    Performer* source = nullptr;
    auto* table = sourceOf(sink, &source);
    if (!table || !table->getStatusHandler) return kalmoFailed;
    return table->getStatusHandler(source, word, status);
}

// The block goes to the sink as it is; without a sink it is dropped.
int sourcePipe(Performer* source, KalmoWord channel, const void* data, int length) {
    if (!source) return kalmoInvalid;
    InstanceLock lock(source->instance);
    Performer* sink = getSomePerformer(source->instance, sinkRole);
    auto* table = sinkTableOf(sink);
    if (!table || !table->pipeHandler) return kalmoOk;
    return table->pipeHandler(sink, channel, data, length);
}

int signalController(Performer* sender, KalmoWord signal) {
    if (!sender) return kalmoInvalid;
    InstanceLock lock(sender->instance);
    Performer* controller = getSomePerformer(sender->instance, controllerRole);
    auto* table = controllerTableOf(controller);
    if (table && table->signalHandler) table->signalHandler(controller, signal);
    return kalmoOk;
}

int controllerBroadcast(Performer* controller) {
    if (!controller) return kalmoInvalid;
    InstanceLock lock(controller->instance);
    int status = forEachOther(controller, sourceRole, [](Performer* source) {
        auto* table = sourceTableOf(source);
        if (table && table->broadcastHandler) table->broadcastHandler(source);
    });
    if (status != kalmoOk) return status;
    return forEachOther(controller, sinkRole, [](Performer* sink) {
        auto* table = sinkTableOf(sink);
        if (table && table->broadcastHandler) table->broadcastHandler(sink);
    });
}

} // namespace

KALMO_API Performer* generateDataTransportByPassingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportByPassingSourceTable* sourceTable, DataTransportByPassingSinkTable* sinkTable,
    DataTransportByPassingControllerTable* controllerTable) {
    auto* data = static_cast<DataTransportByPassingPerformerData*>(
        std::malloc(sizeof(DataTransportByPassingPerformerData)));
    if (!data) return nullptr;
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
    data->sink = sinkTable;
    data->source = sourceTable;
    data->controller = controllerTable;
    Performer* performer = generatePerformer(instance, name, data, context);
    if (!performer) std::free(data);
    return performer;
}

KALMO_API int deleteDataTransportByPassingPerformer(InteractionInstance* instance,
                                                    Performer* performer) {
    if (!performer) return kalmoInvalid;
    std::free(performer->data);
    return deletePerformer(instance, performer);
}
