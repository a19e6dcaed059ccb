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
int closeNothing(Performer*, KalmoWord) { return 0; }
int controlNothing(Performer*, KalmoWord, const char*) { return 0; }
int getControlNothing(Performer*, KalmoWord, char** controlText) {
    if (controlText) *controlText = nullptr;
    return 0;
}
int statusNothing(Performer*, KalmoWord, KalmoWord* status) {
    if (status) *status = 0;
    return 0;
}
int dropBlock(Performer*, KalmoWord, const void*, int) { return 0; }
int ignoreBroadcast(Performer*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    OwnedTables<DataTransportByPassingSinkTable, DataTransportByPassingSourceTable> tables;
    if (!tables.allMade()) return nullptr;
    auto* sink = tables.get<DataTransportByPassingSinkTable>();
    auto* source = tables.get<DataTransportByPassingSourceTable>();
    source->openHandler = openNothing;
    source->closeHandler = closeNothing;
    source->controlHandler = controlNothing;
    source->getControlHandler = getControlNothing;
    source->getStatusHandler = statusNothing;
    source->broadcastHandler = ignoreBroadcast;
    sink->pipeHandler = dropBlock;
    sink->broadcastHandler = ignoreBroadcast;
    return tables.keptBy(
        generateDataTransportByPassingPerformer(instance, name, 0, source, sink, nullptr));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&DataTransportByPassingPerformerData::sink,
                             &DataTransportByPassingPerformerData::source>(
        instance, performer, deleteDataTransportByPassingPerformer);
}

} // namespace

const ComponentSide passingSide = {
    "dataTransportByPassing",
    "ComponentDataTransportByPassingPerformer",
    offered,
    2,
    &ComponentRecord::passingPerformer,
    make,
    release,
};

} // namespace kalmo_components
