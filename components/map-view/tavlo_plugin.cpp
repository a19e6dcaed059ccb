// Tavlo's two exports and the per-interaction setup of its performers.
#include <cstring>

#include "component_handlers.h"
#include "kalmo.h"
#include "orvik/interactions.h"
#include "view_state.h"

namespace {

using namespace tavlo;

// Builds the component from the bindings table, which pairs each interaction's name with the
// function that sets up its performer; logging has none. Control and persistence have their own
// functions here, the others use the orvik templates around the view's handlers.
int broadcastIgnored(Performer*) { return 0; }

int bindControl(Performer& performer) {
    auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(performer.data);
    // The control handlers have nowhere to go without a component, so this fails; bindPersistence
    // instead skips a missing participant and still returns 0.
    if (data == nullptr || data->component == nullptr) return kalmoFailed;
    installControlHandlers(*data->component);
    return 0;
}

int bindPersistence(Performer& performer) {
    performer.name = "tavloPersistence";
    auto* data = static_cast<PersistencePerformerData*>(performer.data);
    if (data != nullptr && data->participant != nullptr)
        installPersistenceHandlers(*data->participant);
    return 0;
}

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &bindControl},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<&onEvent>},
    {"drawing", &orvik::bindDrawHandler<&onDraw>},
    {"dataTransportBySharing", &orvik::bindSharingUser<&onNotification, &broadcastIgnored>},
    {"persistence", &bindPersistence},
};

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return orvik::createComponentByTable<bindings>(instance);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
