// The data transport by passing operations of the component API.
#include "../../core/components/component_entry.h"
#include "kalmo/component.h"
#include "kalmo/passing.h"
#include "passing_roles.h"

using kalmo_components::callComponentEntry;
using namespace kalmo_passing;

namespace {

using SinkTable = DataTransportByPassingSinkTable;
using SourceTable = DataTransportByPassingSourceTable;
// Selects the component record's field for its passing performer. Each function below hands this
// field, a table field and a table entry to callComponentEntry, together with the answer for a
// component that has not joined. Requests go through the performer's sink table and blocks through
// its source table, where the framework's entries carry them on to the other side.
constexpr auto passing = &ComponentRecord::passingPerformer;

} // namespace

KALMO_API int componentDataTransportByPassingOpen(Performer* component,
                                                  const char* sourceSpecification,
                                                  KalmoWord* handle) {
    // Without a joined performer the answer is kalmoFailed, so a caller can tell that no source
    // was opened.
    return callComponentEntry<passing, sinkField>(component, &SinkTable::open, kalmoFailed,
                                                  sourceSpecification, handle);
}

KALMO_API int componentDataTransportByPassingClose(Performer* component, KalmoWord handle) {
    // The sink's close entry takes one word more than this function offers, so a zero fills it.
    return callComponentEntry<passing, sinkField>(component, &SinkTable::close, kalmoFailed, handle,
                                                  KalmoWord{0});
}

KALMO_API int componentDataTransportByPassingControl(Performer* component, KalmoWord word,
                                                     const char* controlText) {
    return callComponentEntry<passing, sinkField>(component, &SinkTable::control, kalmoFailed, word,
                                                  controlText);
}

KALMO_API int componentDataTransportByPassingGetControl(Performer* component, KalmoWord word,
                                                        char** controlText) {
    return callComponentEntry<passing, sinkField>(component, &SinkTable::getControl, kalmoFailed,
                                                  word, controlText);
}

KALMO_API int componentDataTransportByPassingGetStatus(Performer* component, KalmoWord word,
                                                       KalmoWord* status) {
    return callComponentEntry<passing, sinkField>(component, &SinkTable::getStatus, kalmoFailed,
                                                  word, status);
}

KALMO_API int componentDataTransportByPassingPipe(Performer* component, KalmoWord channel,
                                                  const void* data, int length) {
    // The fallback is kalmoOk here, unlike for the requests: a block piped before joining is
    // dropped without an error.
    return callComponentEntry<passing, sourceField>(component, &SourceTable::pipe, kalmoOk, channel,
                                                    data, length);
}

KALMO_API int componentDataTransportByPassingSignal(Performer* component, int selector,
                                                    KalmoWord signal) {
    // The selector is checked first, so a value such as 5 gives kalmoInvalid whether or not the
    // component has joined.
    if (selector != sinkRole && selector != sourceRole) return kalmoInvalid;
    // The selector picks the table through which the signal leaves. The entry's answer is
    // discarded, so kalmoOk does not tell whether a controller received it.
    if (selector == sinkRole)
        callComponentEntry<passing, sinkField>(component, &SinkTable::signal, 0, signal);
    else callComponentEntry<passing, sourceField>(component, &SourceTable::signal, 0, signal);
    return kalmoOk;
}
