// Start, stop, configuration and saved states of the map view.
#include <cstdlib>
#include <cstring>
#include <new>

#include "component_handlers.h"
#include "map_order.h"
#include "map_pictures.h"
#include "orvik/viewer_placement.h"
#include "persisted_text.h"
#include "platform/window.h"
#include "view_state.h"

namespace tavlo {

// Runs the view from start to stop around one ViewState kept in the component's private data,
// which is null outside that span. onStart builds it and tearDown takes it apart, after a failed
// start as well as on stop. Configuration calls are answered from the state for a few keys and
// passed to the component for the rest. onSaveState moves lists and queries onto a stack and
// onRestoreState brings them back; the persistence handlers write the profile text and replay it
// through onPutConfig. Where both locks are held, viewLock is taken before queueLock.
ViewState* viewOf(Performer* component) {
    return reinterpret_cast<ViewState*>(componentGetPrivateData(component));
}

// Also called by code that already holds the view lock, as openCalibrationDialog does through
// readInt, so the lock has to admit the same thread a second time.
KalmoWord readKey(ViewState& state, orvik::ConfigKey key) {
    ViewLock lock(state);
    return componentGetConfig(state.component, 0, key);
}

int storeKey(ViewState& state, const char* key, KalmoWord value) {
    ViewLock lock(state);
    return componentPutConfig(state.component, key, value);
}

// Cuts the word to an int, so it suits numbers and switches but not keys whose value is a pointer.
int readInt(ViewState& state, orvik::ConfigKey key) {
    return static_cast<int>(readKey(state, key));
}

ScaleLimits scaleLimits(ViewState& state) {
    ScaleLimits limits;
    limits.degreesPerPixel = state.degreesPerPixel;
    limits.scaleMin = readInt(state, config::tavloScaleMin);
    limits.scaleMax = readInt(state, config::tavloScaleMax);
    return limits;
}

// Takes the placement from the configuration into both forms of the rectangle. On failure it
// returns false before touching either, so the last good rectangle stays.
bool refreshViewRectangle(ViewState& state) {
    ViewLock lock(state);
    orvik::ViewerPlacement placed;
    if (!orvik::readViewerPlacement(state.component, placed)) return false;
    // The right and lower edges are inclusive: x = 10 with a width of 100 gives x1 = 109.
    state.view =
        ScreenRect{placed.x, placed.y, placed.x + placed.width - 1, placed.y + placed.height - 1};
    // The same four edges as a geometry object, which is the form the drawing and event areas are
    // set with.
    geometryInitObject(&state.viewArea.header, geometryKindRectangle, geometryTypeScreen);
    state.viewArea.scalars.screen[0] = state.view.x0;
    state.viewArea.scalars.screen[1] = state.view.y0;
    state.viewArea.scalars.screen[2] = state.view.x1;
    state.viewArea.scalars.screen[3] = state.view.y1;
    return true;
}

namespace {

// One saved state: what save pushes and restore pops.
struct SavedView {
    ViewFrame frame;
    int decoration; // "tavloDecoration" when the state was saved
    // -1 stands for no query. While the record is on the stack it owns both queries and both
    // lists.
    KalmoWord mapQuery;
    KalmoWord laiQuery;
    GeometryList* maps;
    GeometryList* lais;
};

// The saved entry lists and queries become the view's again; under viewLock.
void takeBackListsAndQueries(ViewState& state, const SavedView& saved) {
    state.maps = saved.maps;
    state.lais = saved.lais;
    // Taken inside viewLock, the order onSaveState uses too; the reverse order elsewhere could
    // deadlock.
    lockMutex(state.queueLock);
    state.mapQuery = saved.mapQuery;
    state.laiQuery = saved.laiQuery;
    unlockMutex(state.queueLock);
}

void applyHide(ViewState& state) {
    if (state.window == nullptr) return;
    windowShow(state.window, readInt(state, config::viewerHide) != 0 ? 0 : 1);
}

// Empties the stack of saved states without restoring them, closing each record's queries before
// deleting its lists.
void releaseSaved(ViewState& state) {
    while (vectorSize(state.saved) > 0) {
        SavedView* saved = nullptr;
        {
            ViewLock lock(state);
            // Looking and popping happen under one lock, so the record is off the stack before
            // anything it owns is closed or deleted.
            saved = reinterpret_cast<SavedView*>(stackTOS(state.saved));
            stackPop(state.saved);
        }
        // An empty place has been popped already, so the loop still moves on.
        if (saved == nullptr) continue;
        if (saved->mapQuery != -1)
            componentDataTransportBySharingClose(state.component, saved->mapQuery);
        if (saved->laiQuery != -1)
            componentDataTransportBySharingClose(state.component, saved->laiQuery);
        {
            ViewLock lock(state);
            // deleteEntryLists works on the lists of the view, so the saved ones are put there for
            // the call and the view's own pointers are set back afterwards.
            GeometryList* maps = state.maps;
            GeometryList* lais = state.lais;
            state.maps = saved->maps;
            state.lais = saved->lais;
            deleteEntryLists(state);
            state.maps = maps;
            state.lais = lais;
        }
        std::free(saved);
    }
}

// Undoes a start, complete or partial, in an order that matters: queries, worker, scrolling and
// picture cache end first, then the lists they may use are deleted. The state must already have
// its locks and its stack.
void tearDown(Performer* component, ViewState* state) {
    if (state->queueLock != nullptr) closeQueries(*state, true, true);
    stopWorker(*state);
    stopAutoScroll(*state);
    stopPictureCache(*state);
    releaseDrawingResources(*state);
    // Has to come while viewLock still exists, since it is taken for each saved record.
    if (state->saved != nullptr) releaseSaved(*state);
    {
        ViewLock lock(*state);
        deleteEntryLists(*state);
        state->maps = nullptr;
        state->lais = nullptr;
    }
    stackDelete(state->saved);
    deleteMutex(state->queueLock);
    // From here viewOf gives null, so a later call finds no view instead of a deleted one.
    componentSetPrivateData(component, 0);
    // The last lock to go, after the block above has released it and nothing else needs it.
    deleteMutex(state->viewLock);
    delete state;
}

// Builds the state step by step. Once the private data is set, each failure leaves through
// tearDown; before that, the few objects made so far are deleted by hand.
int onStart(Performer* component) {
    // A second start would replace the running state and lose it, so it is refused.
    if (viewOf(component) != nullptr) return kalmoUnavailable;
    auto* state = new (std::nothrow) ViewState;
    if (state == nullptr) return kalmoFailed;
    state->component = component;
    state->viewLock = createMutex();
    state->queueLock = createMutex();
    state->saved = stackGenerate();
    if (state->viewLock == nullptr || state->queueLock == nullptr || state->saved == nullptr) {
        stackDelete(state->saved);
        deleteMutex(state->viewLock);
        deleteMutex(state->queueLock);
        delete state;
        return kalmoFailed;
    }
    state->window = reinterpret_cast<PlatformWindow*>(
        componentGetConfig(component, 1, config::orvikWindowHandle));
    const auto* degrees = reinterpret_cast<const std::int64_t*>(
        componentGetConfig(component, 1, config::orvikDegPerPxl));
    // The setting is a pointer to the number; without one the value is 0.
    state->degreesPerPixel = degrees != nullptr ? *degrees : 0;
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));

    // Without drawing resources the view draws nothing but still keeps its maps.
    createDrawingResources(*state);
    startPictureCache(*state);
    readProfileValues(*state);
    applyHide(*state);
    resetView(*state);
    // After the reset both lists have to exist, as the queries opened below need somewhere to put
    // their entries.
    if (state->maps == nullptr || state->lais == nullptr) {
        tearDown(component, state);
        return kalmoFailed;
    }
    // The drawing and event areas set next come from this rectangle, so a view without a placement
    // cannot start.
    if (!refreshViewRectangle(*state)) {
        tearDown(component, state);
        return kalmoNotFound;
    }
    componentSetDrawingArea(component, &state->viewArea.header);
    componentSetEventArea(component, &state->viewArea.header);
    const int level = readInt(*state, config::viewerVisibilityLevel);
    componentSetDrawingLevel(component, level);
    componentSetEventLevel(component, level);
    // The worker runs before the queries are opened, so it is there when their first entries come.
    if (startWorker(*state) != 0) {
        tearDown(component, state);
        return kalmoFailed;
    }
    openMapQuery(*state);
    openLaiQuery(*state);
    {
        ViewLock lock(*state);
        state->stylus = StylusState{};
    }
    return 0;
}

// A stop without a running view does nothing and still returns 0.
int onStop(Performer* component) {
    ViewState* state = viewOf(component);
    if (state == nullptr) return 0;
    tearDown(component, state);
    return 0;
}

// Three keys are handled by the view itself, are not stored and return 1. Others are stored first,
// and some then cause an action; their return value is that of storing. Before the start, values
// go straight to the component.
int onPutConfig(Performer* component, const char* key, KalmoWord value) {
    ViewState* state = viewOf(component);
    if (key == nullptr) return 0;
    if (state == nullptr) return componentPutConfig(component, key, value);
    if (std::strcmp(key, config::tavloScale) == 0) {
        bool changed = false;
        {
            ViewLock lock(*state);
            // The scale is a denominator, and the zoom is that times degreesPerPixel: 50000 with
            // 1000 asks for 50000000. The word is cut to an int and then widened, so the product
            // is formed in 64 bits.
            changed = setZoomLocked(*state, static_cast<std::int64_t>(static_cast<int>(value)) *
                                                state->degreesPerPixel);
        }
        if (changed) requestRedraw(*state);
        return 1;
    }
    if (std::strcmp(key, config::tavloShowMap) == 0) {
        const auto* source = reinterpret_cast<const char*>(value);
        // An empty source names no map; it is answered as handled and the earlier one stays.
        if (source == nullptr || *source == '\0') return 1;
        {
            ViewLock lock(*state);
            state->fullViewSource = source;
        }
        // The entry may be there already; else the view shows it once it arrives.
        showFullViewSource(*state);
        return 1;
    }
    if (std::strcmp(key, config::tavloViewPosition) == 0) {
        const auto* point = reinterpret_cast<const GeometryObject*>(value);
        // Anything but a typed point is ignored, because scalars 0 and 1 are read as the origin
        // below.
        if (point != nullptr && point->type != nullptr && point->kind == geometryKindPoint) {
            {
                ViewLock lock(*state);
                state->frame.originX = geometryGetScalar(point, 0);
                state->frame.originY = geometryGetScalar(point, 1);
                // A position set from outside ends following, as otherwise the view would still
                // count as tied to the avatar.
                state->following = false;
            }
            requestRedraw(*state);
        }
        return 1;
    }
    // Stored before the branches below act, because applyHide reads the key back from the
    // configuration.
    const int stored = storeKey(*state, key, value);
    if (std::strcmp(key, config::viewerSize) == 0) {
        if (refreshViewRectangle(*state)) {
            componentSetDrawingArea(component, &state->viewArea.header);
            componentSetEventArea(component, &state->viewArea.header);
        }
    } else if (std::strcmp(key, config::viewerHide) == 0) {
        applyHide(*state);
    } else if (std::strcmp(key, config::tavloAvatarState) == 0) {
        requestRedraw(*state);
    } else if (std::strcmp(key, config::tavloMapSpec) == 0) {
        // The old query is closed before its maps are released, so it cannot add to a list being
        // emptied, and the new one is opened last to fill it under the new specification.
        closeQueries(*state, true, false);
        releaseAllMaps(*state);
        requestRedraw(*state);
        openMapQuery(*state);
    } else if (std::strcmp(key, config::tavloLAISpec) == 0) {
        closeQueries(*state, false, true);
        releaseLaiList(*state);
        openLaiQuery(*state);
    }
    return stored;
}

// Scale and position are worked out from the present frame, not from a stored value, so zooming
// and scrolling show in the answer at once.
KalmoWord onGetConfig(Performer* component, const char* key) {
    ViewState* state = viewOf(component);
    if (key == nullptr) return 0;
    if (state == nullptr) return componentGetConfig(component, 0, key);
    if (std::strcmp(key, config::tavloScale) == 0) {
        ViewLock lock(*state);
        return static_cast<KalmoWord>(
            static_cast<std::int32_t>(scaleDenominator(state->frame.zoom, state->degreesPerPixel)));
    }
    if (std::strcmp(key, config::tavloViewPosition) == 0) {
        ViewLock lock(*state);
        // The answer points into the view state. The caller must not free it, and the next request
        // for this key overwrites it.
        geometryInitObject(&state->originAnswer.header, geometryKindPoint, geometryTypeMap);
        state->originAnswer.scalars.wide[0] = state->frame.originX;
        state->originAnswer.scalars.wide[1] = state->frame.originY;
        return reinterpret_cast<KalmoWord>(&state->originAnswer.header);
    }
    ViewLock lock(*state);
    return componentGetConfig(state->component, 0, key);
}

// Puts the present view aside and begins a fresh one. The component is returned in each case, also
// when there is no view or no memory and nothing was saved.
KalmoWord onSaveState(Performer* component) {
    ViewState* state = viewOf(component);
    if (state == nullptr) return reinterpret_cast<KalmoWord>(component);
    auto* saved = static_cast<SavedView*>(std::malloc(sizeof(SavedView)));
    if (saved == nullptr) return reinterpret_cast<KalmoWord>(component);
    // Done while the lists and queries are still the view's, before they move into the record.
    emptyQueue(*state);
    stopAutoScroll(*state);
    const int decoration = readInt(*state, config::tavloDecoration);
    {
        ViewLock lock(*state);
        lockMutex(state->queueLock);
        *saved = SavedView{state->frame,    decoration,  state->mapQuery,
                           state->laiQuery, state->maps, state->lais};
        // The handles are cleared but the queries stay open. Closing the new view's queries
        // therefore leaves the saved ones running, and savedListsOfQuery can find their lists.
        state->mapQuery = -1;
        state->laiQuery = -1;
        unlockMutex(state->queueLock);
        // The record owns the lists now; dropping the pointers keeps them from being deleted
        // twice.
        state->maps = nullptr;
        state->lais = nullptr;
        const int depth = vectorSize(state->saved);
        stackPush(state->saved, reinterpret_cast<KalmoWord>(saved));
        // Only the size tells whether the push worked: if it has not grown, no record would lead
        // back to the lists, so they are taken back here.
        if (vectorSize(state->saved) == depth) {
            // Nothing could be pushed: keep the state as it was.
            takeBackListsAndQueries(*state, *saved);
            std::free(saved);
            return reinterpret_cast<KalmoWord>(component);
        }
        resetView(*state);
    }
    requestRedraw(*state);
    announceScale(*state);
    return reinterpret_cast<KalmoWord>(component);
}

// Drops the present view and brings back the one saved last. With an empty stack nothing changes.
KalmoWord onRestoreState(Performer* component) {
    ViewState* state = viewOf(component);
    if (state == nullptr) return reinterpret_cast<KalmoWord>(component);
    auto* saved = reinterpret_cast<SavedView*>(stackTOS(state->saved));
    if (saved == nullptr) return reinterpret_cast<KalmoWord>(component);
    // Only the present view's queries close here; those of the saved state are in its record and
    // go on.
    closeQueries(*state, true, true);
    stopAutoScroll(*state);
    {
        ViewLock lock(*state);
        // Must come before takeBackListsAndQueries, which overwrites the pointers to the present
        // lists.
        deleteEntryLists(*state);
        state->following = false;
        stackPop(state->saved);
        state->frame = saved->frame;
        takeBackListsAndQueries(*state, *saved);
    }
    std::free(saved);
    requestRedraw(*state);
    announceScale(*state);
    return reinterpret_cast<KalmoWord>(component);
}

// ---- persistence ----

int onSaveText(Performer* performer, char** text) {
    if (text == nullptr) return kalmoInvalid;
    Performer* component = componentGetComponent(performer);
    ViewState* state = viewOf(component);
    PersistedValues values;
    if (state != nullptr) {
        values.decoration = readInt(*state, config::tavloDecoration);
        values.scaleMin = readInt(*state, config::tavloScaleMin);
        values.scaleMax = readInt(*state, config::tavloScaleMax);
        // Held to the end of the branch, so frame, switch and map order come from the same moment.
        ViewLock lock(*state);
        // A view pushed over the user's own (calibration's) is not the one to come back to:
        // the profile keeps the view beneath every saved state.
        ViewFrame frame = state->frame;
        if (vectorSize(state->saved) > 0) {
            // Index 0 is the state pushed first. With two states saved, that is the view beneath
            // both, whereas the top of the stack would be the one in between.
            const auto* own = reinterpret_cast<const SavedView*>(vectorAt(state->saved, 0));
            if (own != nullptr) {
                frame = own->frame;
                values.decoration = own->decoration;
            }
        }
        values.scale =
            static_cast<std::int32_t>(scaleDenominator(frame.zoom, state->degreesPerPixel));
        values.originX = frame.originX;
        values.originY = frame.originY;
        values.bestMap = state->bestMap;
        values.order = orderedMaps(*state);
    } else {
        // Without a view only these three settings are known; the other values keep the defaults
        // of PersistedValues.
        values.decoration =
            static_cast<int>(componentGetConfig(component, 0, config::tavloDecoration));
        values.scaleMin = static_cast<int>(componentGetConfig(component, 0, config::tavloScaleMin));
        values.scaleMax = static_cast<int>(componentGetConfig(component, 0, config::tavloScaleMax));
    }
    *text = buildPersistedText(values);
    return *text != nullptr ? 0 : kalmoFailed;
}

// Replays the saved text item by item, mostly through onPutConfig, so a restored value has the
// same effect as one set by hand.
int onRestoreText(Performer* performer, const char* text) {
    Performer* component = componentGetComponent(performer);
    if (ViewState* state = viewOf(component)) {
        readProfileValues(*state);
        ViewLock lock(*state);
        // The order is rebuilt by appending, so entries of an earlier text have to go first.
        state->savedOrder.clear();
    }
    for (const PersistedItem& item : readPersistedText(text)) {
        switch (item.key) {
        case persistedDecoration:
            // atoi gives 0 for a text that does not begin with a number.
            onPutConfig(component, config::tavloDecoration, std::atoi(item.value.c_str()));
            break;
        case persistedScale:
        case persistedScaleMin:
        case persistedScaleMax: {
            std::int32_t value = 0;
            geometryDecodeScalar(4, item.value.c_str(), &value);
            onPutConfig(component, persistedKeyName(item.key), value);
            if (item.key == persistedScale) {
                ViewState* state = viewOf(component);
                // Only the scale itself is announced, and after it is set, so listeners get the
                // new value.
                if (state != nullptr) announceScale(*state);
            }
            break;
        }
        case persistedViewPosition: {
            GeometryObject* point = geometryDecodeObject(item.value.c_str());
            if (point != nullptr) {
                onPutConfig(component, config::tavloViewPosition,
                            reinterpret_cast<KalmoWord>(point));
                // The decoded object is owned here. A running view has by now taken its two
                // coordinates out of it, so it can be freed.
                std::free(point);
            }
            break;
        }
        case persistedBestMap:
            if (ViewState* state = viewOf(component)) {
                ViewLock lock(*state);
                // Exactly "1" switches it on; any other text switches it off.
                state->bestMap = item.value == "1";
            }
            break;
        case persistedMapOrder:
            if (ViewState* state = viewOf(component)) {
                bool foreground = false;
                std::string source;
                // A malformed entry is left out; the break leaves the switch, so the remaining
                // items are still read.
                if (!parseMapOrder(item.value, &foreground, &source)) break;
                ViewLock lock(*state);
                state->savedOrder.emplace_back(foreground, source);
            }
            break;
        default: break;
        }
    }
    // Maps the Database has already handed over take their places now, the others on arrival.
    if (ViewState* state = viewOf(component)) {
        {
            ViewLock lock(*state);
            applySavedOrder(*state);
        }
        requestRedraw(*state);
    }
    return 0;
}

} // namespace

// Finds the saved state that a query belongs to, looking from the oldest up. It returns true with
// the list of the matching kind set and the other normally null; false means no saved state has a
// list for it.
bool savedListsOfQuery(ViewState& state, KalmoWord query, GeometryList** maps,
                       GeometryList** lais) {
    *maps = nullptr;
    *lais = nullptr;
    const int depth = state.saved != nullptr ? vectorSize(state.saved) : 0;
    for (int i = 0; i < depth; ++i) {
        const auto* saved = reinterpret_cast<const SavedView*>(vectorAt(state.saved, i));
        if (saved == nullptr) continue;
        if (saved->mapQuery == query) *maps = saved->maps;
        if (saved->laiQuery == query) *lais = saved->lais;
        if (*maps != nullptr || *lais != nullptr) return true;
    }
    return false;
}

// Fills these six entries and leaves the rest of the table as it was.
void installControlHandlers(ComponentCtrlAndConfComponentTable& table) {
    table.start = &onStart;
    table.stop = &onStop;
    table.putConfig = &onPutConfig;
    table.getConfig = &onGetConfig;
    table.saveState = &onSaveState;
    table.restoreState = &onRestoreState;
}

void installPersistenceHandlers(PersistenceParticipantTable& table) {
    table.saveHandler = &onSaveText;
    table.restoreHandler = &onRestoreText;
}

} // namespace tavlo
