// Dovra's two exports, its handlers in each interaction, start, stop and configuration.
#include "orvik/interactions.h"
#include <cstdlib>
#include <cstring>
#include <new>

#include "dovra_state.h"
#include "orvik/records.h"

namespace dovra {

// The private data word holds the pointer from start until stop, and null outside that time, so
// callers have to check it.
DovraState* stateOf(Performer* component) {
    return reinterpret_cast<DovraState*>(componentGetPrivateData(component));
}

int sendEvent(Performer* component, int code, KalmoWord payload) {
    // The event lives on this stack frame, so it is valid just for the duration of the
    // distribution.
    const Event event{reinterpret_cast<KalmoWord>(component), eventClassOrvik, code, payload};
    return componentDistribute(component, &event);
}

namespace {

bool sameKey(const char* key, const char* name) {
    return key != nullptr && std::strcmp(key, name) == 0;
}

int start(Performer* component) {
    // A second start is refused and leaves the running state as it is; overwriting the private
    // data would lose it.
    if (stateOf(component) != nullptr) return kalmoUnavailable;
    auto* state = new (std::nothrow) DovraState;
    if (state == nullptr) return kalmoFailed;
    state->component = component;
    // Stored before the bar exists, because barProcedure reaches the state through the component.
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));

    auto* mainWindow = reinterpret_cast<PlatformWindow*>(
        componentGetConfig(component, 1, config::orvikWindowHandle));
    state->bar = mainWindow != nullptr ? toolStripCreate(mainWindow) : nullptr;
    if (state->bar == nullptr) return kalmoFailed;
    // Must come before the procedure is replaced: barProcedure finds its component in this word.
    windowSetUserData(state->bar, reinterpret_cast<PlatformWord>(component));
    state->previousProcedure = windowSetProcedure(state->bar, &barProcedure);

    const int built = buildControls(*state);
    // Comes after buildControls, which sets inputButtonShown from its own key; a hidden viewer has
    // to clear it again. It runs even when building failed, and the failure is still returned.
    applyHide(*state);
    return built;
}

int stop(Performer* component) {
    DovraState* state = stateOf(component);
    if (state == nullptr) return 0;
    if (state->bar != nullptr && windowIsValid(state->bar)) {
        // The bar gets its old procedure back before the state is deleted, so no later message is
        // handled with a state that is gone. The validity check covers a bar that was destroyed
        // earlier.
        windowSetProcedure(state->bar, state->previousProcedure);
        windowSetUserData(state->bar, 0);
    }
    releaseTexts(*state);
    componentSetPrivateData(component, 0);
    delete state;
    return 0;
}

// What was shown before a put, to tell a value that changes from one that comes or goes.
// Whether the status control has a text to show, from either key.
bool statusShown(Performer* component) {
    return componentGetConfig(component, 0, config::dovraStatus) != 0 ||
           componentGetConfig(component, 0, config::dovraReceiverText) != 0;
}

int putConfig(Performer* component, const char* key, KalmoWord value) {
    // Both old values must be read before the put, since afterwards the configuration holds only
    // the new ones.
    const KalmoWord before = componentGetConfig(component, 0, key);
    const bool statusBefore = statusShown(component);
    componentPutConfig(component, key, value);
    DovraState* state = stateOf(component);
    // The value is stored in any case; without a live bar there is nothing to update, and start
    // reads the configuration when it builds one.
    if (state == nullptr || state->bar == nullptr || !windowIsValid(state->bar)) return 0;

    if (sameKey(key, config::dovraMenu)) {
        // A menu change rebuilds the strip, because a new title width moves everything to its
        // right.
        buildControls(*state);
    } else if (sameKey(key, config::dovraStatus) || sameKey(key, config::dovraReceiverText)) {
        const bool statusAfter = statusShown(component);
        // The two keys count as one text: clearing dovraStatus while dovraReceiverText is set
        // leaves a status to show, so the text is replaced in place. A rebuild is needed when the
        // text comes or goes, or when an earlier build left no control.
        if (statusBefore != statusAfter || (statusAfter && state->statusText == nullptr))
            buildControls(*state);
        else if (statusAfter) showStatus(*state);
    } else if (sameKey(key, config::dovraScale)) {
        // The two values are compared for presence and not for equality, so putting the same
        // record again after changing its numbers still refreshes the text.
        if ((before != 0) != (value != 0) || (value != 0 && state->scaleText == nullptr))
            buildControls(*state);
        else if (value != 0) showScale(*state);
    } else if (sameKey(key, config::dovraEnableInput)) {
        applyInputButton(*state);
    } else if (sameKey(key, config::viewerHide)) {
        applyHide(*state);
    }
    return 0;
}

int onEvent(Performer* receiver, const Event* event) {
    Performer* component = orvik::componentForEvent(receiver, event, eventScaleAnnounced);
    if (component == nullptr) return 0;
    // The payload word is narrowed to int, the type the record stores. The state may be null here,
    // which announceScale handles.
    announceScale(component, stateOf(component), static_cast<int>(event->payload));
    return 0;
}

int onDraw(Performer* drawer, const GeometryObject* area) {
    Performer* component = componentGetComponent(drawer);
    if (component == nullptr || componentGetConfig(component, 0, config::viewerHide) != 0) return 0;
    // The strip paints itself; the area is only taken note of.
    GeometryRecord copy{};
    // The copy is set up as a screen rectangle first, and an area is assigned to it only if its
    // kind and type number are the same.
    geometryInitObject(&copy.header, geometryKindRectangle, geometryTypeScreen);
    if (area != nullptr && area->kind == geometryKindRectangle && area->type != nullptr &&
        area->type->typeNumber == geometryTypeScreen)
        geometryAssign(&copy.header, area);
    return 0;
}

constexpr orvik::ControlEntries controlEntries{&start, &stop, &putConfig, nullptr};

// Pairs each interaction name with the function that binds its handlers; logging has none. The
// table is passed as a template argument, so it has to stay an object with static storage.
constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<&onEvent>},
    {"drawing", &orvik::bindDrawHandler<&onDraw>},
};

} // namespace
} // namespace dovra

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return orvik::createComponentByTable<dovra::bindings>(instance);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
