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

// Holds one StivaState per component in the component's private data, made by start and released
// by stop, and shows the dialog when the open-map event arrives. The request inside that state
// points at the state's own path buffer, so the two live and end together. The binding table hands
// these functions to the interactions by name, and generateComponent builds the component from
// that table.
StivaState* stateOf(Performer* component) {
    return reinterpret_cast<StivaState*>(componentGetPrivateData(component));
}

int start(Performer* component) {
    // Private data that is not null means started already, so a second start is refused and the
    // first state is not lost.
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
    // Stored only once everything is allocated: after a failure the private data is still null,
    // and start can be called again.
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));
    return 0;
}

int stop(Performer* component) {
    StivaState* state = stateOf(component);
    if (state == nullptr) return 0;
    // Cleared before the memory is freed, so a later onEvent or a second stop finds null and does
    // nothing.
    componentSetPrivateData(component, 0);
    std::free(state->file);
    delete state;
    return 0;
}

int onEvent(Performer* receiver, const Event* event) {
    Performer* component = orvik::componentForEvent(receiver, event, eventOpenMapDialog);
    if (component == nullptr) return 0;
    // Without a state, before start or after stop, the event is dropped.
    if (StivaState* state = stateOf(component)) request(component, *state);
    return 0;
}

int onDraw(Performer* drawer, const GeometryObject*) {
    Performer* component = componentGetComponent(drawer);
    if (component != nullptr) componentGetConfig(component, 0, config::viewerHide);
    return 0;
}

constexpr orvik::ControlEntries controlEntries{&start, &stop, nullptr, nullptr};

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<&onEvent>},
    {"drawing", &orvik::bindDrawHandler<&onDraw>},
};

} // namespace
} // namespace stiva

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return orvik::createComponentByTable<stiva::bindings>(instance);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
