// The control-and-configuration interaction "componentCtrlAndConf": the application (role 0)
// has the component loader (role 2) load plug-ins, then configures, joins, starts and stops
// the components (role 1); a component asks the application for application-wide values.
// Every request is routed to the addressed performer under the instance's mutex.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"

// One (key, value) pair of a load request's configuration; the pair array and the key texts
// stay the caller's.
struct ComponentConfigPair {
    const char* key;
    KalmoWord value;
};

// Role 0, the application. The framework writes every entry but componentNotification and
// applicationConfig.
struct ComponentCtrlAndConfApplicationTable {
    int (*load)(Performer* application, const char* name, const char* directory,
                const ComponentConfigPair* pairs, int pairCount, Performer** component);
    Performer* (*join)(Performer* application, Performer* component, InteractionInstance* instance,
                       const int** roles, int* roleCount);
    int (*leave)(Performer* application, Performer* component, Performer* performer);
    int (*start)(Performer* application, Performer* component);
    int (*unload)(Performer* application, Performer* component);
    int (*spare)(Performer* application, Performer* component);
    int (*componentNotification)(Performer* application, Performer* component, KalmoWord word);
    int (*putConfig)(Performer* application, Performer* component, const char* key,
                     KalmoWord value);
    KalmoWord (*getConfig)(Performer* application, Performer* component, const char* key);
    KalmoWord (*applicationConfig)(Performer* application, Performer* component, const char* key);
    int (*saveState)(Performer* application, Performer* component);
    int (*restoreState)(Performer* application, Performer* component);
};

// Role 1, a component; every entry takes the component handle first. The framework writes
// notifyApplication and applicationConfig; createComponent fills the rest with its defaults
// (component.h).
struct ComponentCtrlAndConfComponentTable {
    int (*configure)(Performer* component, const ComponentConfigPair* pairs, int pairCount);
    Performer* (*join)(Performer* component, InteractionInstance* instance, const int** roles,
                       int* roleCount);
    int (*leave)(Performer* component, Performer* performer);
    int (*start)(Performer* component);
    int (*stop)(Performer* component);
    int (*spare)(Performer* component);
    int (*notifyApplication)(Performer* component, KalmoWord word);
    int (*putConfig)(Performer* component, const char* key, KalmoWord value);
    KalmoWord (*applicationConfig)(Performer* component, const char* key);
    KalmoWord (*getConfig)(Performer* component, const char* key);
    KalmoWord (*saveState)(Performer* component);
    KalmoWord (*restoreState)(Performer* component);
};

// Role 2, the component loader.
struct ComponentCtrlAndConfLoaderTable {
    int (*load)(Performer* loader, const char* name, const char* directory, Performer** component);
};

// The performer data of this interaction: one table per role, null for a role not taken.
struct ComponentCtrlAndConfPerformerData {
    ComponentCtrlAndConfApplicationTable* application;
    ComponentCtrlAndConfComponentTable* component;
    ComponentCtrlAndConfLoaderTable* loader;
};

KALMO_API Interaction* componentCtrlAndConfInteractionInit(void);
// Writes the framework entries into the tables given (any may be null) and makes the
// performer; null when memory ran out. The owner keeps the tables.
KALMO_API Performer* generateComponentCtrlAndConfPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    ComponentCtrlAndConfApplicationTable* applicationTable,
    ComponentCtrlAndConfComponentTable* componentTable,
    ComponentCtrlAndConfLoaderTable* loaderTable);
// Releases the data record and the performer, not the tables. 0, or -5 for null.
KALMO_API int deleteComponentCtrlAndConfPerformer(InteractionInstance* instance,
                                                  Performer* performer);

// The loader "ComponentUtilities": a plug-in "Name" in a directory is <directory>/Name.so.
// Null when memory ran out. The application registers it in role 2.
KALMO_API Performer* generateLoader(InteractionInstance* instance);
KALMO_API int deleteLoader(Performer* loader);

// What every plug-in exports.
using GenerateComponentEntry = Performer* (*)(InteractionInstance* controlInstance);
using DeleteComponentEntry = int (*)(Performer* component);
