// A component's side in "logging": a writer with no handlers of its own.
#include "kalmo/logging.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {2};

Performer* make(InteractionInstance* instance, const char* name) {
    OwnedTables<LoggingWriterTable> tables;
    if (!tables.allMade()) return nullptr;
    return tables.keptBy(generateLoggingPerformer(instance, name, 0, nullptr, nullptr,
                                                  tables.get<LoggingWriterTable>()));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&LoggingPerformerData::writer>(instance, performer,
                                                            deleteLoggingPerformer);
}

} // namespace

const ComponentSide loggingSide = {
    "logging", "ComponentLoggingPerformer", offered, 1, &ComponentRecord::loggingPerformer, make,
    release,
};

} // namespace kalmo_components
