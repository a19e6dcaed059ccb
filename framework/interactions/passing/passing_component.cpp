// The passing operations of the component API.
#include "kalmo/component.h"
#include "kalmo/passing.h"
#include "passing_roles.h"

using namespace kalmo_passing;

namespace {

Performer* passingPerformerOf(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->passingPerformer : nullptr;
}

} // namespace

KALMO_API int componentDataTransportByPassingOpen(Performer* component,
                                                  const char* sourceSpecification,
                                                  KalmoWord* handle) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sinkTableOf(performer);
    if (!table || !table->open) return kalmoFailed;
    return table->open(performer, sourceSpecification, handle);
}

KALMO_API int componentDataTransportByPassingClose(Performer* component, KalmoWord handle) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sinkTableOf(performer);
    if (!table || !table->close) return kalmoFailed;
    return table->close(performer, handle, 0);
}

KALMO_API int componentDataTransportByPassingControl(Performer* component, KalmoWord word,
                                                     const char* controlText) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sinkTableOf(performer);
    if (!table || !table->control) return kalmoFailed;
    return table->control(performer, word, controlText);
}

KALMO_API int componentDataTransportByPassingGetControl(Performer* component, KalmoWord word,
                                                        char** controlText) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sinkTableOf(performer);
    if (!table || !table->getControl) return kalmoFailed;
    return table->getControl(performer, word, controlText);
}

KALMO_API int componentDataTransportByPassingGetStatus(Performer* component, KalmoWord word,
                                                       KalmoWord* status) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sinkTableOf(performer);
    if (!table || !table->getStatus) return kalmoFailed;
    return table->getStatus(performer, word, status);
}

KALMO_API int componentDataTransportByPassingPipe(Performer* component, KalmoWord channel,
                                                  const void* data, int length) {
    Performer* performer = passingPerformerOf(component);
    auto* table = sourceTableOf(performer);
    if (!table || !table->pipe) return kalmoOk;
    return table->pipe(performer, channel, data, length);
}

KALMO_API int componentDataTransportByPassingSignal(Performer* component, int selector,
                                                    KalmoWord signal) {
    if (selector != sinkRole && selector != sourceRole) return kalmoInvalid;
    Performer* performer = passingPerformerOf(component);
    if (selector == sinkRole) {
        auto* table = sinkTableOf(performer);
        if (table && table->signal) table->signal(performer, signal);
    } else {
        auto* table = sourceTableOf(performer);
        if (table && table->signal) table->signal(performer, signal);
    }
    return kalmoOk;
}
