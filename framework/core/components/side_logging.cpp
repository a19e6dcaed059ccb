// A component's side in "logging": a writer with no handlers of its own.
#include "kalmo/logging.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {2};

Performer* make(InteractionInstance* instance, const char* name) {
    return generateWithTables<LoggingWriterTable>([&](LoggingWriterTable& writer) {
        return generateLoggingPerformer(instance, name, 0, nullptr, nullptr, &writer);
    });
}

} // namespace

const ComponentSide loggingSide = {
    "logging",
    "ComponentLoggingPerformer",
    offered,
    1,
    &ComponentRecord::loggingPerformer,
    make,
    releaseWithTables<deleteLoggingPerformer, &LoggingPerformerData::writer>,
};

} // namespace kalmo_components
