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

using ComponentTable = ComponentCtrlAndConfComponentTable;

// Indexed by ControlRole, so the order of the entries must follow that enum: application,
// component, loader. The limit of 1 on the first and last fits the code below, which looks for one
// loader and puts its questions to the first application it finds.
const int controlMaximum[controlRoleCount] = {1, -1, 1};
// Only a load request puts components into the component role.
const int controlRestricted[controlRoleCount] = {0, 1, 0};

// The cast is unchecked, so the performer must belong to the control interaction. A null performer
// gives null here, and the callers also allow for a performer whose data is null.
ComponentCtrlAndConfPerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<ComponentCtrlAndConfPerformerData*>(performer->data) : nullptr;
}

// A null performer, missing data and a performer without a component table all come out as null,
// so callers need one check only.
ComponentCtrlAndConfComponentTable* componentTableOf(Performer* performer) {
    ComponentCtrlAndConfPerformerData* data = dataOf(performer);
    return data ? data->component : nullptr;
}

ComponentCtrlAndConfLoaderTable* loaderTableOf(Performer* performer) {
    ComponentCtrlAndConfPerformerData* data = dataOf(performer);
    return data ? data->loader : nullptr;
}

// A request to a component, made under the mutex of the asking application's instance;
// `missing` when the component has no such entry.
template <typename Result, typename... Parameters, typename... Arguments>
Result askComponent(Performer* application, Performer* component,
                    Result (*ComponentTable::*entry)(Performer*, Parameters...),
                    std::type_identity_t<Result> missing, Arguments... arguments) {
    InstanceLock lock(application);
    // Result is deduced from the entry alone, because `missing` is kept out of deduction. That
    // lets join pass nullptr and getConfig pass 0, each converted to the return type of its entry.
    return kalmo_model::callRoleEntry<&ComponentCtrlAndConfPerformerData::component>(
        component, entry, missing, arguments...);
}

// A request whose answer stays with the component: kalmoOk once the component had it.
template <typename Result, typename... Parameters, typename... Arguments>
int tellComponent(Performer* application, Performer* component,
                  Result (*ComponentTable::*entry)(Performer*, Parameters...),
                  Arguments... arguments) {
    InstanceLock lock(application);
    ComponentTable* table = componentTableOf(component);
    if (!table || !(table->*entry)) return kalmoInvalid;
    (table->*entry)(component, arguments...);
    // The entry's own answer is dropped because it need not be a status code: the default
    // putConfig answers 1 when it has stored a value, and the default saveState answers the
    // component's handle as a word.
    return kalmoOk;
}

// A component's question to the application of its instance, under the instance mutex; 0 when
// nobody is there to answer.
template <typename Result, typename... Parameters, typename... Arguments>
Result askApplication(Performer* component,
                      Result (*ComponentCtrlAndConfApplicationTable::*entry)(Performer*,
                                                                             Parameters...),
                      Arguments... arguments) {
    // Checked before the lock is taken, since both the lock and the search for an application
    // start from the component's instance.
    if (!component || !component->instance) return 0;
    InstanceLock lock(component);
    // The component is passed twice: first as the performer whose instance is searched, then as
    // the leading argument, so that the application's entry learns who is asking.
    return kalmo_model::callFirstOfRole<&ComponentCtrlAndConfPerformerData::application>(
        component, applicationRole, entry, 0, component, arguments...);
}

// ---- Role 0: the application's requests ----------------------------------------------------

int load(Performer* application, const char* name, const char* directory,
         const ComponentConfigPair* pairs, int pairCount, Performer** component) {
    // The steps run in a fixed order under one lock: find the loader, make the component, hand
    // back its handle, register it, configure it. Each failure ends the sequence with its own
    // code.
    if (!application || !application->instance) return kalmoInvalid;
    InstanceLock lock(application);
    InteractionInstance* instance = application->instance;
    Performer* loader = getSomePerformer(instance, loaderRole);
    ComponentCtrlAndConfLoaderTable* loaderTable = loaderTableOf(loader);
    // An instance without a loader ends here too, because loaderTableOf turns a null loader into a
    // null table.
    if (!loaderTable || !loaderTable->load) return kalmoUnavailable;

    // The caller's handle changes only when a component was really made.
    Performer* made = nullptr;
    int result = loaderTable->load(loader, name, directory, &made);
    if (result != kalmoOk) return result;
    // A loader that answers kalmoOk but leaves the handle null counts as a failure, so the code
    // below can rely on a real component.
    if (!made) return kalmoFailed;
    // The handle is set before registration and configuration. If either of them fails, the caller
    // gets the error code together with a component that exists, as nothing here destroys it
    // again.
    if (component) *component = made;

    // Registration comes before configure, so the component already holds its role when its
    // settings arrive. If registration fails, the settings are not passed on.
    result = _registerPerformer(instance, componentRole, made);
    if (result != kalmoOk) return result;
    ComponentCtrlAndConfComponentTable* table = componentTableOf(made);
    // Without a configure entry the pairs are ignored and the kalmoOk of the registration is
    // returned. With one, its answer becomes the result of the whole load.
    if (table && table->configure) result = table->configure(made, pairs, pairCount);
    return result;
}

// The instance given is the one to be joined, not the control instance that is locked. A null
// answer can mean that the component has no join entry, or that its entry declined, as joinDefault
// does for an interaction without a side.
Performer* join(Performer* application, Performer* component, InteractionInstance* instance,
                const int** roles, int* roleCount) {
    return askComponent(application, component, &ComponentTable::join, nullptr, instance, roles,
                        roleCount);
}

// kalmoInvalid means that there was no leave entry to call. An entry that does not recognise the
// performer answers for itself, as leaveDefault does with kalmoNotHandled.
int leave(Performer* application, Performer* component, Performer* performer) {
    return askComponent(application, component, &ComponentTable::leave, kalmoInvalid, performer);
}

// load stops after configure, so a component is started only by this separate request.
int start(Performer* application, Performer* component) {
    return askComponent(application, component, &ComponentTable::start, kalmoInvalid);
}

int unload(Performer* application, Performer* component) {
    InstanceLock lock(application);
    ComponentCtrlAndConfComponentTable* table = componentTableOf(component);
    // A component without a stop entry is turned away before anything changes, so it also keeps
    // its registration.
    if (!table || !table->stop) return kalmoInvalid;
    int result = table->stop(component);
    // The component leaves its role whatever stop answered, and the caller still gets that answer.
    // Its instance is read after stop has run, so a stop entry must not free the performer.
    unregisterPerformer(component->instance, componentRole, component);
    return result;
}

int spare(Performer* application, Performer* component) {
    return askComponent(application, component, &ComponentTable::spare, kalmoInvalid);
}

// kalmoOk says only that the component has a putConfig entry and that it was called, not that the
// value was stored.
int putConfig(Performer* application, Performer* component, const char* key, KalmoWord value) {
    return tellComponent(application, component, &ComponentTable::putConfig, key, value);
}

// An answer of 0 is ambiguous: it can be a stored 0, a key the component does not know, or a
// component without the entry.
KalmoWord getConfig(Performer* application, Performer* component, const char* key) {
    return askComponent(application, component, &ComponentTable::getConfig, 0, key);
}

int saveState(Performer* application, Performer* component) {
    return tellComponent(application, component, &ComponentTable::saveState);
}

int restoreState(Performer* application, Performer* component) {
    return tellComponent(application, component, &ComponentTable::restoreState);
}

// ---- Role 1: what a component asks of the application --------------------------------------

int notifyApplication(Performer* component, KalmoWord word) {
    return askApplication(component, &ComponentCtrlAndConfApplicationTable::componentNotification,
                          word);
}

// Here too 0 can be the application's real answer or the sign that no application answered, so a
// component cannot tell the two apart.
KalmoWord applicationConfig(Performer* component, const char* key) {
    return askApplication(component, &ComponentCtrlAndConfApplicationTable::applicationConfig, key);
}

// ---- The interaction ------------------------------------------------------------------------

int dump(InteractionInstance* instance) { return deleteInteractionInstance(instance); }

} // namespace

// The name is also what components see: a join callback receives it when a component is created.
// findComponentSide has no entry for it, so joinDefault answers null for a control instance.
KALMO_API Interaction* componentCtrlAndConfInteractionInit(void) {
    return createInteraction("componentCtrlAndConf", controlRoleCount, controlMaximum,
                             controlRestricted, kalmo_model::generatePlainInstance, dump);
}

KALMO_API Performer* generateComponentCtrlAndConfPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    ComponentCtrlAndConfApplicationTable* applicationTable,
    ComponentCtrlAndConfComponentTable* componentTable,
    ComponentCtrlAndConfLoaderTable* loaderTable) {
    // The performer's data keeps the table pointers themselves, so the tables must outlive the
    // performer. A null table leaves that role out, as the loader does by passing only its own.
    return kalmo_model::generateTablePerformer(
        instance, name, context,
        ComponentCtrlAndConfPerformerData{applicationTable, componentTable, loaderTable}, [&] {
            // Only the request entries are written. The handlers that answer components,
            // componentNotification and applicationConfig, stay as the caller set them.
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
            // The same split holds here: the component gets its two ways to reach the application,
            // while entries such as start, stop and configure remain its own. The loader table is
            // left untouched, since load comes from its owner.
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
