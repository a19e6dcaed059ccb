// Components: the participants Kalmo builds for plug-ins. A component handle is the
// component's control performer in "componentCtrlAndConf"; its context word is the
// ComponentRecord. Plug-ins reach everything through the component... functions.
#pragma once

#include "kalmo/base.h"
#include "kalmo/containers.h"
#include "kalmo/control.h"
#include "kalmo/interaction.h"

// Called with "componentCtrlAndConf" and the component during createComponent, then with
// each interaction's name and the new component-side performer on every join. 0 accepts;
// the callback writes its handler entries into the performer's tables.
using ComponentJoinCallback = int (*)(const char* interactionName, Performer* performer);
// 0 allows destruction.
using ComponentDestroyCallback = int (*)(Performer* component);

struct ComponentRecord {
    ComponentJoinCallback join;
    ComponentDestroyCallback destroy;
    HashTable* configuration;    // key copies -> value words as put
    Performer* loggingPerformer; // the component-side performers, null until joined
    Performer* eventDistributionPerformer;
    Performer* drawingPerformer;
    Performer* sharingPerformer;
    Performer* passingPerformer;
    Performer* persistencePerformer;
    KalmoWord privateData;
};

// The component's record, or null for a null handle.
inline ComponentRecord* componentRecordOf(Performer* component) {
    return component ? reinterpret_cast<ComponentRecord*>(component->context) : nullptr;
}

// Null when memory ran out or the join callback refused "componentCtrlAndConf".
KALMO_API Performer* createComponent(InteractionInstance* instance, ComponentJoinCallback join,
                                     ComponentDestroyCallback destroy);
// 0 when destroyed; the destroy callback's non-zero answer otherwise, nothing released.
// Performers remembered in the record are the application's to leave first.
KALMO_API int destroyComponent(Performer* component);
// 1 when stored (replacing an earlier value of the key), 0 without store or memory.
// The key is copied; the value word is kept as it is.
KALMO_API int componentPutConfig(Performer* component, const char* key, KalmoWord value);
// scope 0: the component's own value of the key (whole, case-sensitive), 0 when absent.
// scope non-zero: the application's answer through the control interaction.
KALMO_API KalmoWord componentGetConfig(Performer* component, int scope, const char* key);
KALMO_API KalmoWord componentGetPrivateData(Performer* component);
KALMO_API void componentSetPrivateData(Performer* component, KalmoWord data);
KALMO_API Performer* componentGetLoggingPerformer(Performer* component);
// The component that owns a component-side performer (its context word).
KALMO_API Performer* componentGetComponent(Performer* performer);
