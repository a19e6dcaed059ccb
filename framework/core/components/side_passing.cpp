// A component's side in passing: a sink and a source that open and carry nothing.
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
    auto* sink = allocateTable<DataTransportByPassingSinkTable>();
    auto* source = allocateTable<DataTransportByPassingSourceTable>();
    Performer* performer = nullptr;
    if (sink && source) {
        source->openHandler = openNothing;
        source->closeHandler = closeNothing;
        source->controlHandler = controlNothing;
        source->getControlHandler = getControlNothing;
        source->getStatusHandler = statusNothing;
        source->broadcastHandler = ignoreBroadcast;
        sink->pipeHandler = dropBlock;
        sink->broadcastHandler = ignoreBroadcast;
        performer =
            generateDataTransportByPassingPerformer(instance, name, 0, source, sink, nullptr);
    }
    if (!performer) {
        std::free(sink);
        std::free(source);
    }
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<DataTransportByPassingPerformerData*>(performer->data);
    DataTransportByPassingSinkTable* sink = data ? data->sink : nullptr;
    DataTransportByPassingSourceTable* source = data ? data->source : nullptr;
    int result = deleteDataTransportByPassingPerformer(instance, performer);
    std::free(sink);
    std::free(source);
    return result;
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
