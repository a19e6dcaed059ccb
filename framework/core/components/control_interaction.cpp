// The control interaction: the application's requests routed to components, and their answers.
#include <cstdlib>

#include "../model/instance_lock.h"
#include "../model/instance_state.h"
#include "../model/performer_tables.h"
#include "control_roles.h"
#include "kalmo/control.h"

using kalmo_model::InstanceLock;
using namespace kalmo_control;

namespace {

const int controlMaximum[controlRoleCount] = {1, -1, 1};
// Only a load request puts components into the component role.
const int controlRestricted[controlRoleCount] = {0, 1, 0};

ComponentCtrlAndConfPerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<ComponentCtrlAndConfPerformerData*>(performer->data) : nullptr;
}

ComponentCtrlAndConfComponentTable* componentTableOf(Performer* performer) {
    ComponentCtrlAndConfPerformerData* data = dataOf(performer);
    return data ? data->component : nullptr;
}

ComponentCtrlAndConfApplicationTable* applicationTableOf(Performer* performer) {
    ComponentCtrlAndConfPerformerData* data = dataOf(performer);
    return data ? data->application : nullptr;
}

ComponentCtrlAndConfLoaderTable* loaderTableOf(Performer* performer) {
    ComponentCtrlAndConfPerformerData* data = dataOf(performer);
    return data ? data->loader : nullptr;
}

// ---- Role 0: the application's requests ----------------------------------------------------

int load(Performer* application, const char* name, const char* directory,
         const ComponentConfigPair* pairs, int pairCount, Performer** component) {
    if (!application || !application->instance) return kalmoInvalid;
    InstanceLock lock(application);
    InteractionInstance* instance = application->instance;
    Performer* loader = getSomePerformer(instance, loaderRole);
    ComponentCtrlAndConfLoaderTable* loaderTable = loaderTableOf(loader);
    if (!loaderTable || !loaderTable->load) return kalmoUnavailable;

    // The caller's handle changes only when a component was really made.
    Performer* made = nullptr;
    int result = loaderTable->load(loader, name, directory, &made);
    if (result != kalmoOk) return result;
    if (!made) return kalmoFailed;
    if (component) *component = made;

    result = _registerPerformer(instance, componentRole, made);
    if (result != kalmoOk) return result;
    ComponentCtrlAndConfComponentTable* table = componentTableOf(made);
    if (table && table->configure) result = table->configure(made, pairs, pairCount);
    return result;
}

Performer* join(Performer* application, Performer* component, InteractionInstance* instance,
                const int** roles, int* roleCount) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->join) return nullptr;
    return table->join(component, instance, roles, roleCount);
}

int leave(Performer* application, Performer* component, Performer* performer) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->leave) return kalmoInvalid;
    return table->leave(component, performer);
}

int start(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->start) return kalmoInvalid;
    return table->start(component);
}

int unload(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->stop) return kalmoInvalid;
    int result = table->stop(component);
    unregisterPerformer(component->instance, componentRole, component);
    return result;
}

int spare(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->spare) return kalmoInvalid;
    return table->spare(component);
}

int putConfig(Performer* application, Performer* component, const char* key, KalmoWord value) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->putConfig) return kalmoInvalid;
    table->putConfig(component, key, value);
    return kalmoOk;
}

KalmoWord getConfig(Performer* application, Performer* component, const char* key) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->getConfig) return 0;
    return table->getConfig(component, key);
}

int saveState(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->saveState) return kalmoInvalid;
    table->saveState(component);
    return kalmoOk;
}

int restoreState(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    if (!table || !table->restoreState) return kalmoInvalid;
    table->restoreState(component);
    return kalmoOk;
}

// ---- Role 1: what a component asks of the application --------------------------------------

int notifyApplication(Performer* component, KalmoWord word) {
    if (!component || !component->instance) return 0;
    InstanceLock lock(component);
    Performer* application = getSomePerformer(component->instance, applicationRole);
    ComponentCtrlAndConfApplicationTable* table = applicationTableOf(application);
    if (!table || !table->componentNotification) return 0;
    return table->componentNotification(application, component, word);
}

KalmoWord applicationConfig(Performer* component, const char* key) {
    if (!component || !component->instance) return 0;
    InstanceLock lock(component);
    Performer* application = getSomePerformer(component->instance, applicationRole);
    ComponentCtrlAndConfApplicationTable* table = applicationTableOf(application);
    if (!table || !table->applicationConfig) return 0;
    return table->applicationConfig(application, component, key);
}

// ---- The interaction ------------------------------------------------------------------------

int dump(InteractionInstance* instance) { return deleteInteractionInstance(instance); }

} // namespace

KALMO_API Interaction* componentCtrlAndConfInteractionInit(void) {
    return createInteraction("componentCtrlAndConf", controlRoleCount, controlMaximum,
                             controlRestricted, kalmo_model::generatePlainInstance, dump);
}

KALMO_API Performer* generateComponentCtrlAndConfPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    ComponentCtrlAndConfApplicationTable* applicationTable,
    ComponentCtrlAndConfComponentTable* componentTable,
    ComponentCtrlAndConfLoaderTable* loaderTable) {
    return kalmo_model::generateTablePerformer(
        instance, name, context,
        ComponentCtrlAndConfPerformerData{applicationTable, componentTable, loaderTable}, [&] {
            if (applicationTable) {
                applicationTable->load = load;
                applicationTable->join = join;
                applicationTable->leave = leave;
                applicationTable->start = start;
                applicationTable->unload = unload;
                applicationTable->spare = spare;
                applicationTable->putConfig = putConfig;
                applicationTable->getConfig = getConfig;
                applicationTable->saveState = saveState;
                applicationTable->restoreState = restoreState;
            }
            if (componentTable) {
                componentTable->notifyApplication = notifyApplication;
                componentTable->applicationConfig = applicationConfig;
            }
        });
}

KALMO_API int deleteComponentCtrlAndConfPerformer(InteractionInstance* instance,
                                                  Performer* performer) {
    return kalmo_model::deleteTablePerformer(instance, performer);
}
