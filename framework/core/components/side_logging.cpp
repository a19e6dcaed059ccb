// A component's side in logging: a writer.
#include "kalmo/logging.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {2};

Performer* make(InteractionInstance* instance, const char* name) {
    auto* writer = allocateTable<LoggingWriterTable>();
    if (!writer) return nullptr;
    Performer* performer = generateLoggingPerformer(instance, name, 0, nullptr, nullptr, writer);
    if (!performer) std::free(writer);
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<LoggingPerformerData*>(performer->data);
    LoggingWriterTable* writer = data ? data->writer : nullptr;
    int result = deleteLoggingPerformer(instance, performer);
    std::free(writer);
    return result;
}

} // namespace

const ComponentSide loggingSide = {
    "logging", "ComponentLoggingPerformer", offered, 1, &ComponentRecord::loggingPerformer, make,
    release,
};

} // namespace kalmo_components
