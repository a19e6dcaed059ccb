// Tavlo's two exports and the per-interaction setup of its performers.
#include <cstring>

#include "component_handlers.h"
#include "kalmo.h"
#include "view_state.h"

namespace {

using namespace tavlo;

int broadcastIgnored(Performer*) { return 0; }

int setUp(const char* interaction, Performer* performer) {
    if (interaction == nullptr || performer == nullptr) return kalmoNotHandled;
    if (std::strcmp(interaction, "componentCtrlAndConf") == 0) {
        auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(performer->data);
        if (data == nullptr || data->component == nullptr) return kalmoFailed;
        installControlHandlers(*data->component);
        return 0;
    }
    if (std::strcmp(interaction, "eventDistribution") == 0) {
        auto* data = static_cast<EventDistributionPerformerData*>(performer->data);
        if (data != nullptr && data->receiver != nullptr) data->receiver->eventHandler = &onEvent;
        return 0;
    }
    if (std::strcmp(interaction, "drawing") == 0) {
        auto* data = static_cast<DrawingPerformerData*>(performer->data);
        if (data != nullptr && data->drawer != nullptr) data->drawer->drawHandler = &onDraw;
        return 0;
    }
    if (std::strcmp(interaction, "dataTransportBySharing") == 0) {
        auto* data = static_cast<DataTransportBySharingPerformerData*>(performer->data);
        if (data != nullptr && data->user != nullptr) {
            data->user->notificationHandler = &onNotification;
            data->user->broadcastHandler = &broadcastIgnored;
        }
        return 0;
    }
    if (std::strcmp(interaction, "persistence") == 0) {
        performer->name = "tavloPersistence";
        auto* data = static_cast<PersistencePerformerData*>(performer->data);
        if (data != nullptr && data->participant != nullptr)
            installPersistenceHandlers(*data->participant);
        return 0;
    }
    if (std::strcmp(interaction, "logging") == 0) return 0;
    return kalmoNotHandled;
}

int allowDestruction(Performer* component) {
    if (component == nullptr || component->instance == nullptr ||
        component->instance->interaction == nullptr ||
        component->instance->interaction->name == nullptr)
        return kalmoNotHandled;
    return std::strcmp(component->instance->interaction->name, "componentCtrlAndConf") == 0
               ? 0
               : kalmoNotHandled;
}

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return createComponent(instance, &setUp, &allowDestruction);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
