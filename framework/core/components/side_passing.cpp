// A component's side in "dataTransportByPassing": a sink and a source that do nothing yet.
#include "kalmo/passing.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {0, 1};

// A source that has not been given its handlers yet: it opens nothing and reports nothing.
int openNothing(Performer*, const char*, KalmoWord* handle) {
    if (handle) *handle = 0;
    return 0;
}
int getControlNothing(Performer*, KalmoWord, char** controlText) {
    if (controlText) *controlText = nullptr;
    return 0;
}
int statusNothing(Performer*, KalmoWord, KalmoWord* status) {
    if (status) *status = 0;
    return 0;
}

Performer* make(InteractionInstance* instance, const char* name) {
    return generateWithTables<DataTransportByPassingSinkTable, DataTransportByPassingSourceTable>(
        [&](DataTransportByPassingSinkTable& sink, DataTransportByPassingSourceTable& source) {
            source.openHandler = openNothing;
            source.closeHandler = answerNothing;
            source.controlHandler = answerNothing;
            source.getControlHandler = getControlNothing;
            source.getStatusHandler = statusNothing;
            source.broadcastHandler = answerNothing;
            sink.pipeHandler = answerNothing; // the block is dropped
            sink.broadcastHandler = answerNothing;
            return generateDataTransportByPassingPerformer(instance, name, 0, &source, &sink,
                                                           nullptr);
        });
}

} // namespace

const ComponentSide passingSide = {
    "dataTransportByPassing",
    "ComponentDataTransportByPassingPerformer",
    offered,
    2,
    &ComponentRecord::passingPerformer,
    make,
    releaseWithTables<deleteDataTransportByPassingPerformer,
                      &DataTransportByPassingPerformerData::sink,
                      &DataTransportByPassingPerformerData::source>,
};

} // namespace kalmo_components
