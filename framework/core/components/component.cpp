/*
 * Makes components, keeps their configuration and private data, and takes them down again. A
 * component is a performer with two allocations of its own: a table of entries, filled with
 * defaults, and a record that holds the plug-in's callbacks and the configuration's hash table.
 * createComponent builds these and then lets the plug-in's join callback accept or refuse the
 * component; destroyComponent asks the destroy callback before anything is released. The default
 * configuration entries lead to the same exported functions that callers use, so both work on one
 * hash table.
 */
#include <cstdlib>

#include "component_join.h"
#include "kalmo/component.h"

namespace {

ComponentCtrlAndConfComponentTable* tableOf(Performer* component) {
    auto* data =
        component ? static_cast<ComponentCtrlAndConfPerformerData*>(component->data) : nullptr;
    return data ? data->component : nullptr;
}

// Null pairs count as an empty configuration. A key given twice ends with its later value, and a
// pair that could not be stored does not change the answer.
int configureDefault(Performer* component, const ComponentConfigPair* pairs, int pairCount) {
    for (int i = 0; pairs && i < pairCount; ++i)
        componentPutConfig(component, pairs[i].key, pairs[i].value);
    return kalmoOk;
}

int returnZero(Performer*) { return kalmoOk; }

int putConfigDefault(Performer* component, const char* key, KalmoWord value) {
    return componentPutConfig(component, key, value);
}

KalmoWord getConfigDefault(Performer* component, const char* key) {
    return componentGetConfig(component, 0, key);
}

KalmoWord returnComponent(Performer* component) { return reinterpret_cast<KalmoWord>(component); }

// Everything createComponent made, without asking the plug-in.
int releaseComponent(Performer* component) {
    // Record and table are reached through the component, so both are fetched before the performer
    // is deleted, which comes last.
    ComponentRecord* record = componentRecordOf(component);
    std::free(tableOf(component));
    if (record) {
        hashTableDelete(record->configuration);
        std::free(record);
    }
    return deleteComponentCtrlAndConfPerformer(component->instance, component);
}

} // namespace

KALMO_API Performer* createComponent(InteractionInstance* instance, ComponentJoinCallback join,
                                     ComponentDestroyCallback destroy) {
    // Zeroed memory leaves the entries not set below null; componentGetConfig relies on that when
    // it tests applicationConfig.
    auto* table = static_cast<ComponentCtrlAndConfComponentTable*>(
        std::calloc(1, sizeof(ComponentCtrlAndConfComponentTable)));
    if (!table) return nullptr;
    table->configure = configureDefault;
    table->join = kalmo_components::joinDefault;
    table->leave = kalmo_components::leaveDefault;
    table->start = returnZero;
    table->stop = returnZero;
    table->spare = returnZero;
    table->putConfig = putConfigDefault;
    table->getConfig = getConfigDefault;
    table->saveState = returnComponent;
    table->restoreState = returnComponent;

    Performer* component =
        generateComponentCtrlAndConfPerformer(instance, "Component", 0, nullptr, table, nullptr);
    if (!component) {
        std::free(table);
        return nullptr;
    }
    auto* record = static_cast<ComponentRecord*>(std::calloc(1, sizeof(ComponentRecord)));
    HashTable* configuration = record ? hashTableGenerate() : nullptr;
    // One test covers both failures: without a record no hash table is made, and freeing a null
    // record does nothing.
    if (!configuration) {
        std::free(record);
        std::free(table);
        deleteComponentCtrlAndConfPerformer(instance, component);
        return nullptr;
    }
    record->configuration = configuration;
    record->join = join;
    record->destroy = destroy;
    // In place before join is called, because join is handed the component and may already use it.
    component->context = reinterpret_cast<KalmoWord>(record);

    // Without a join callback the component is accepted as it is.
    if (!join || join("componentCtrlAndConf", component) == kalmoOk) return component;
    // The plug-in never saw a usable handle, so a refusal to destroy cannot keep one alive.
    if (destroyComponent(component) != kalmoOk) releaseComponent(component);
    return nullptr;
}

KALMO_API int destroyComponent(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    if (!record) return kalmoInvalid;
    if (record->destroy) {
        int answer = record->destroy(component);
        // A refusal leaves the component whole, and its owner may ask again later. Nothing may be
        // freed before this point.
        if (answer != kalmoOk) return answer;
    }
    return releaseComponent(component);
}

KALMO_API int componentPutConfig(Performer* component, const char* key, KalmoWord value) {
    ComponentRecord* record = componentRecordOf(component);
    if (!record || !record->configuration || !key) return 0;
    if (hashTableStringInsert(record->configuration, key, value)) return 1;
    // When the first insert is refused, the key is removed and the insert tried once more, so that
    // a new value can take the place of an old one. The answer is nonzero on success.
    hashTableStringDelete(record->configuration, key);
    return hashTableStringInsert(record->configuration, key, value);
}

// Scope 0 reads the component's own configuration; any other scope goes to the table's
// applicationConfig entry. The answer 0 also stands for a missing component, entry or key, so a
// stored 0 cannot be told from these.
KALMO_API KalmoWord componentGetConfig(Performer* component, int scope, const char* key) {
    if (scope != 0) {
        ComponentCtrlAndConfComponentTable* table = tableOf(component);
        return table && table->applicationConfig ? table->applicationConfig(component, key) : 0;
    }
    ComponentRecord* record = componentRecordOf(component);
    if (!record || !record->configuration || !key) return 0;
    return hashTableStringGet(record->configuration, key);
}

KALMO_API KalmoWord componentGetPrivateData(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->privateData : 0;
}

KALMO_API void componentSetPrivateData(Performer* component, KalmoWord data) {
    // Without a record the data is dropped silently, and componentGetPrivateData then answers 0.
    if (ComponentRecord* record = componentRecordOf(component)) record->privateData = data;
}

KALMO_API Performer* componentGetLoggingPerformer(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->loggingPerformer : nullptr;
}

// For the performers that belong to a component, not for the component itself, whose context holds
// its record and would be misread here.
KALMO_API Performer* componentGetComponent(Performer* performer) {
    return performer ? reinterpret_cast<Performer*>(performer->context) : nullptr;
}
