// Stiva's two exports, its handlers in each interaction, start and stop.
#include "orvik/config_keys.h"
#include "orvik/interactions.h"
#include <cstdlib>
#include <cstring>
#include <new>

#include "stiva_dialog.h"

namespace stiva {

namespace config = orvik::config;

namespace {

StivaState* stateOf(Performer* component) {
    return reinterpret_cast<StivaState*>(componentGetPrivateData(component));
}

int start(Performer* component) {
    if (stateOf(component) != nullptr) return kalmoUnavailable;
    auto* state = new (std::nothrow) StivaState;
    if (state == nullptr) return kalmoFailed;
    state->file = static_cast<char16_t*>(std::calloc(fileBufferLength, sizeof(char16_t)));
    if (state->file == nullptr) {
        delete state;
        return kalmoFailed;
    }
    PlatformOpenFile& r = state->request;
    r.owner = reinterpret_cast<PlatformWindow*>(
        componentGetConfig(component, 1, config::orvikWindowHandle));
    r.filter = dialogFilter;
    r.filterIndex = 1;
    r.file = state->file;
    r.fileCapacity = fileBufferLength;
    r.initialDirectory = nullptr;
    r.title = u"Open Map";
    r.flags = openFilePathMustExist | openFileFileMustExist;
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));
    return 0;
}

int stop(Performer* component) {
    StivaState* state = stateOf(component);
    if (state == nullptr) return 0;
    componentSetPrivateData(component, 0);
    std::free(state->file);
    delete state;
    return 0;
}

int onEvent(Performer* receiver, const Event* event) {
    if (event == nullptr || event->eventClass != eventClassOrvik ||
        event->code != eventOpenMapDialog)
        return 0;
    Performer* component = componentGetComponent(receiver);
    if (component == nullptr || event->sender == reinterpret_cast<KalmoWord>(component)) return 0;
    if (StivaState* state = stateOf(component)) request(component, *state);
    return 0;
}

int onDraw(Performer* drawer, const GeometryObject*) {
    Performer* component = componentGetComponent(drawer);
    if (component != nullptr) componentGetConfig(component, 0, config::viewerHide);
    return 0;
}

const char* const knownInteractions[] = {"componentCtrlAndConf", "logging", "eventDistribution",
                                         "drawing"};

int join(const char* interaction, Performer* performer) {
    if (!orvik::isOneOf(interaction, knownInteractions) || performer == nullptr)
        return kalmoNotHandled;
    if (std::strcmp(interaction, "componentCtrlAndConf") == 0) {
        auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(performer->data);
        if (data == nullptr || data->component == nullptr) return kalmoFailed;
        data->component->start = &start;
        data->component->stop = &stop;
    } else if (std::strcmp(interaction, "eventDistribution") == 0) {
        auto* data = static_cast<EventDistributionPerformerData*>(performer->data);
        if (data != nullptr && data->receiver != nullptr) data->receiver->eventHandler = &onEvent;
    } else if (std::strcmp(interaction, "drawing") == 0) {
        auto* data = static_cast<DrawingPerformerData*>(performer->data);
        if (data != nullptr && data->drawer != nullptr) data->drawer->drawHandler = &onDraw;
    }
    return 0;
}

int allowDestruction(Performer* component) {
    return orvik::isOneOf(orvik::interactionOf(component), knownInteractions) ? 0 : kalmoNotHandled;
}

} // namespace
} // namespace stiva

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return createComponent(instance, &stiva::join, &stiva::allowDestruction);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
