// Quillan's two exports, its handlers in each interaction, start, stop and configuration.
#include "orvik/interactions.h"
#include <cstring>
#include <new>

#include "orvik/records.h"
#include "orvik/viewer_placement.h"
#include "quillan_state.h"

namespace quillan {

// Runs one list control per component: start creates it and opens the data specification,
// configuration changes refill, hide or move it, and the shell's events and the provider's news
// act on it until stop takes it down. The handlers share the state whose address lies in the
// component's private data and is read back here; it is null before start and after stop. Apart
// from start and stop, the handlers touch the list only once running() has accepted that state.
QuillanState* stateOf(Performer* component) {
    return reinterpret_cast<QuillanState*>(componentGetPrivateData(component));
}

namespace {

using orvik::NotificationRequest;

// A null key matches no name, so strcmp is not reached with it.
bool sameKey(const char* key, const char* name) {
    return key != nullptr && std::strcmp(key, name) == 0;
}

// The configuration says hide while windowShow takes show, so the value is inverted: viewerHide 1
// gives windowShow 0.
void applyHide(QuillanState& state) {
    windowShow(state.list, componentGetConfig(state.component, 0, config::viewerHide) != 0 ? 0 : 1);
}

// A failure after the private data is set leaves the state in place, perhaps without a list.
// running() then keeps the handlers away from it, stop frees it, and another start before that is
// refused.
int start(Performer* component) {
    if (stateOf(component) != nullptr) return kalmoUnavailable;
    auto* state = new (std::nothrow) QuillanState;
    if (state == nullptr) return kalmoFailed;
    state->component = component;
    state->columns = vectorGenerate(0, nullptr);
    if (state->columns == nullptr) {
        delete state;
        return kalmoFailed;
    }
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));

    orvik::ViewerPlacement placed;
    if (!orvik::readViewerPlacement(component, placed)) return kalmoNotFound;
    // The rectangle holds edges, not sizes: x 180 with width 60 gives right edge 240.
    const PlatformRect rect{placed.x, placed.y, placed.x + placed.width, placed.y + placed.height};
    auto* parent = reinterpret_cast<PlatformWindow*>(
        componentGetConfig(component, 1, config::orvikWindowHandle));
    state->list = listViewCreate(
        parent, listControlId, &rect,
        listSingleSelection | listShowSelectionAlways | listBorder | listVerticalScroll);
    if (state->list == nullptr) return kalmoFailed;
    const PlatformColour menuColour = systemColour(systemColourMenu);
    listViewSetColours(state->list, menuColour, menuColour, platformRgb(0, 0, 0));
    // A viewerHide put before the start only reached the configuration, since putConfig found no
    // running list, so it is applied here.
    applyHide(*state);
    return openSpecification(*state);
}

// Harmless without a start, and after a start that failed halfway.
int stop(Performer* component) {
    QuillanState* state = stateOf(component);
    if (state == nullptr) return 0;
    // The list is a child window and may already be gone with its parent; a stale handle must not
    // be destroyed again.
    if (state->list != nullptr && windowIsValid(state->list)) {
        clearList(*state);
        windowDestroy(state->list);
    }
    // Cleared before the delete, so that stateOf cannot return a freed state.
    componentSetPrivateData(component, 0);
    vectorDelete(state->columns);
    delete state;
    return 0;
}

bool running(QuillanState* state) {
    return state != nullptr && state->list != nullptr && windowIsValid(state->list);
}

// The value is stored first, because the branches below read it back from the configuration.
// Without a running list, storing is all that happens.
int putConfig(Performer* component, const char* key, KalmoWord value) {
    componentPutConfig(component, key, value);
    QuillanState* state = stateOf(component);
    if (!running(state)) return 0;
    if (sameKey(key, config::quillanDataSpec)) {
        clearList(*state);
        // The result is not passed on: columns opened before a failing query stay, and the put
        // still gives 0.
        openSpecification(*state);
    } else if (sameKey(key, config::quillanListData)) {
        // Each column remembers the mode it was filled in, so the clear releases what it holds.
        clearList(*state);
    } else if (sameKey(key, config::viewerHide)) {
        applyHide(*state);
    } else if (sameKey(key, config::viewerPosition) || sameKey(key, config::viewerSize)) {
        // The shell keeps the list at the window's right edge as the window is sized.
        orvik::ViewerPlacement placed;
        if (orvik::readViewerPlacement(component, placed)) {
            windowMove(state->list, placed.x, placed.y, placed.width, placed.height);
            // Column widths are shares of the list's width, so they are worked out after the move.
            fitColumns(*state);
        }
    }
    return 0;
}

// The answer travels in the request, not in the return value. A notification of another control,
// or one that comes without a running list, is answered with 0.
int onEvent(Performer* receiver, const Event* event) {
    Performer* component = orvik::componentForEvent(receiver, event, eventControlNotification);
    if (component == nullptr) return 0;
    auto* request = reinterpret_cast<NotificationRequest*>(event->payload);
    if (request == nullptr) return 0;
    KalmoWord result = 0;
    QuillanState* state = stateOf(component);
    const auto* header = reinterpret_cast<const PlatformNotifyHeader*>(request->second);
    if (request->message == messageNotify && request->first == listControlId && running(state) &&
        header != nullptr && header->from == state->list)
        result = answerNotification(*state, header);
    request->result = result;
    // Set last and for refused notifications too: the sender may wait on it and reads the result
    // afterwards.
    setSyncSignal(request->signal);
    return 0;
}

// The news arrives at the sharing user, so the owning component is looked up first. Kinds other
// than 1, 2 and 4 are ignored.
int onSharingNotification(Performer* user, KalmoWord query, KalmoWord item, KalmoWord,
                          KalmoWord kind) {
    Performer* component = componentGetComponent(user);
    QuillanState* state = component != nullptr ? stateOf(component) : nullptr;
    if (!running(state)) return 0;
    if (kind == 1) addItem(*state, query, item);
    else if (kind == 2) removeItem(*state, query, item);
    else if (kind == 4) refreshItem(*state, query, item);
    return 0;
}

int onBroadcast(Performer*) { return 0; }

int onDraw(Performer*, const GeometryObject*) { return 0; }

constexpr orvik::ControlEntries controlEntries{&start, &stop, &putConfig, nullptr};

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<&onEvent>},
    {"drawing", &orvik::bindDrawHandler<&onDraw>},
    {"dataTransportBySharing", &orvik::bindSharingUser<&onSharingNotification, &onBroadcast>},
};

} // namespace
} // namespace quillan

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return orvik::createComponentByTable<quillan::bindings>(instance);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
