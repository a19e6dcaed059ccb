// Changing what part of the world the view shows: zoom, full views of maps, the avatar, and
// the auto-scroll thread.
#include "platform/system.h"
#include "best_map.h"
#include "map_order.h"
#include "view_state.h"

namespace tavlo {
namespace {

// Moves and zooms the view frame for commands, new maps and the scroll thread. The functions whose
// names end in Locked change the frame and leave locking and redrawing to their caller; the others
// take viewLock themselves, release it, and then ask for a redraw where one is needed. Full views
// run from mapGeometry through zoomToWorldLocked, which also ends following. Auto-scroll shares
// its direction, thread and stop signal through ViewState, so startAutoScroll and stopAutoScroll
// must work as a pair.
constexpr std::int64_t startScale = 200000;

// The first entry of the list whose area meets the filter (null: any entry), or null.
template <typename Entry>
Entry* firstEntry(GeometryList* list, const GeometryObject* filter) {
    if (list == nullptr) return nullptr;
    GeometryListIterator* it = geometryListCreateIterator(list, filter, 0);
    if (it == nullptr) return nullptr;
    Entry* entry = nullptr;
    if (geometryListNextItem(it) != 0) entry = reinterpret_cast<Entry*>(geometryListGetName(it));
    geometryListDeleteIterator(it);
    return entry;
}

MapEntry* firstMap(ViewState& state, const GeometryObject* filter) {
    return firstEntry<MapEntry>(state.maps, filter);
}

// Runs until scrollStop is set. The direction is read again under the lock in each round, so
// startAutoScroll can turn a running scroll without a new thread.
int scrollMain(KalmoWord argument) {
    auto* state = reinterpret_cast<ViewState*>(argument);
    for (;;) {
        const std::uint32_t began = systemTickCount();
        {
            ViewLock lock(*state);
            moveBy(state->frame, 10 * state->scrollDx, 10 * state->scrollDy);
        }
        requestRedraw(*state);
        // The unsigned subtraction stays right when the tick counter wraps between the two
        // readings.
        const std::int32_t took = static_cast<std::int32_t>(systemTickCount() - began);
        // Rounds keep a pace of 50 ticks whatever the redraw request costs: one that took 12 waits
        // 38, passed on as 38000000. A round of 50 or more waits 0 but still looks at the stop
        // signal.
        const std::int32_t wait = took >= 50 ? 0 : 50 - took;
        if (receiveSyncSignal(wait * 1000000, state->scrollStop) == 0) break;
    }
    return 0;
}

} // namespace

void requestRedraw(ViewState& state) {
    GeometryRecord area;
    {
        ViewLock lock(state);
        // Copied so that the lock is gone before the request is made. An area whose type is still
        // null has not been set up, and nothing is requested for it.
        area = state.viewArea;
    }
    if (area.header.type == nullptr) return;
    componentRedrawRequest(state.component, &area.header);
}

void announceScale(ViewState& state) {
    std::int32_t scale = 0;
    {
        ViewLock lock(state);
        scale =
            static_cast<std::int32_t>(scaleDenominator(state.frame.zoom, state.degreesPerPixel));
    }
    const Event event{reinterpret_cast<KalmoWord>(state.component), eventClassOrvik,
                      eventScaleAnnounced, static_cast<KalmoWord>(scale)};
    componentDistribute(state.component, &event);
}

void resetView(ViewState& state) {
    ViewLock lock(state);
    // The zoom is world units per display pixel, so with 90 units for degreesPerPixel the view
    // starts at 90 * 200000 = 18000000.
    state.frame = ViewFrame{0, 0, state.degreesPerPixel * startScale};
    state.following = false;
    // The old list pointers are overwritten, not released: the caller must have deleted those
    // lists or stored them elsewhere first.
    state.maps = newLevels();
    state.lais = newLevels();
}

bool setZoomLocked(ViewState& state, std::int64_t zoom) {
    return setZoom(state.frame, zoom, scaleLimits(state));
}

bool setZoomKeepingCentreLocked(ViewState& state, std::int64_t zoom) {
    return setZoomKeepingCentre(state.frame, zoom, scaleLimits(state), state.view);
}

void zoomToWorldLocked(ViewState& state, const WorldRect& rect) {
    // Following ends even if the rectangle is then refused; otherwise the next avatar position
    // could pull the view away from what was asked for.
    state.following = false;
    // Brought within the range the arrow keys keep, so the next move does not jump.
    if (zoomToRectangle(state.frame, rect, scaleLimits(state), state.view))
        clampOrigin(state.frame);
}

// Returns false, with the outputs untouched, for an entry without a picture.
bool mapGeometry(ViewState& state, const MapEntry& entry, WorldRect* rect,
                 std::int64_t* resolutionX, std::int64_t* resolutionY) {
    const Image* picture = entry.picture;
    if (picture == nullptr) return false;
    const std::int64_t* r = picture->pictureRectangle.scalars.wide;
    *rect = WorldRect{r[0], r[1], r[2], r[3]};
    *resolutionX = picture->scaleFactor.scalars.wide[0];
    *resolutionY = picture->scaleFactor.scalars.wide[1];
    // The default scale keeps the top-left corner and replaces only the resolution. With
    // degreesPerPixel 90, f is 9000000, and a picture 1000 pixels wide ends at x0 + 9000000000,
    // which is why the sums are 64-bit.
    if (readInt(state, config::tavloUseDefaultScale) != 0) {
        const std::int64_t f = state.degreesPerPixel * 100000;
        const std::int64_t w = picture->size.scalars.wide[0];
        const std::int64_t h = picture->size.scalars.wide[1];
        *resolutionX = f;
        *resolutionY = f;
        rect->x1 = rect->x0 + w * f;
        rect->y1 = rect->y0 + h * f;
    }
    return true;
}

bool fullViewRectangle(ViewState& state, const MapEntry& entry, WorldRect* rect) {
    std::int64_t fx = 0, fy = 0;
    return mapGeometry(state, entry, rect, &fx, &fy);
}

void showAllMapsLocked(ViewState& state) {
    bool any = false;
    WorldRect box{};
    if (state.maps != nullptr) {
        GeometryListIterator* it = geometryListCreateIterator(state.maps, nullptr, 0);
        while (it != nullptr && geometryListNextItem(it) != 0) {
            WorldRect r;
            if (!fullViewRectangle(state, *reinterpret_cast<MapEntry*>(geometryListGetName(it)),
                                   &r))
                continue;
            // The first rectangle seeds the box. Growing it from zeros would pull in the world
            // origin: a map from 5 to 9 would give 0 to 9.
            if (!any) {
                box = r;
                any = true;
            } else {
                box.x0 = r.x0 < box.x0 ? r.x0 : box.x0;
                box.y0 = r.y0 < box.y0 ? r.y0 : box.y0;
                box.x1 = r.x1 > box.x1 ? r.x1 : box.x1;
                box.y1 = r.y1 > box.y1 ? r.y1 : box.y1;
            }
        }
        if (it != nullptr) geometryListDeleteIterator(it);
    }
    zoomToWorldLocked(state, box);
}

MapEntry* mapUnderPoint(ViewState& state, int x, int y, bool ignorePoint) {
    if (ignorePoint) return firstMap(state, nullptr);
    // A point on a map's copy east or west of the antimeridian names that map.
    std::int64_t wx = 0, wy = 0;
    wrappedWorldOfDisplay(state.frame, x, y, &wx, &wy);
    // The front map is asked first; the list search with a point filter at the same wrapped
    // position is the fallback.
    if (MapEntry* front = frontMapAt(state, wx, wy)) return front;
    GeometryPointRecord point{};
    geometryInitObject(&point.header, geometryKindPoint, geometryTypeWorld);
    point.scalars.wide[0] = wx;
    point.scalars.wide[1] = wy;
    return firstMap(state, &point.header);
}

bool jumpToAvatarLocked(ViewState& state) {
    const LaiEntry* entry = firstEntry<LaiEntry>(state.lais, nullptr);
    // Without an avatar entry the frame stays as it is.
    if (entry == nullptr) return false;
    return centreOn(state.frame, entry->area.scalars.wide[0], entry->area.scalars.wide[1],
                    state.view);
}

void setFollow(ViewState& state, int mode) {
    {
        ViewLock lock(state);
        const bool was = state.following;
        // Mode 2 turns following off only if it was on. Switching off leaves the frame alone and
        // returns without a redraw.
        if (mode == 0 || (mode == 2 && was)) {
            state.following = false;
            return;
        }
        state.following = true;
        // Only the change from off to on jumps; mode 1 while already following just redraws. With
        // no avatar listed yet the jump does nothing, but following stays on.
        if (!was) {
            // Following starts with the best map at the avatar in front.
            state.bestMap = true;
            jumpToAvatarLocked(state);
        }
    }
    requestRedraw(state);
}

void showMapByItem(ViewState& state, KalmoWord item) {
    {
        DatabaseHold database(state);
        // Matched before viewLock is taken because it asks the Database. The hold spans both
        // steps, so the record cannot be deleted between the match and the use of its entry.
        const KalmoWord own = matchingMapItem(state, item);
        ViewLock lock(state);
        // A handle that matches no map shows nothing.
        MapEntry* entry = mapEntryOfItem(state, own);
        if (entry == nullptr) return;
        putInTier(state, *entry, tierNormal);
        WorldRect rect;
        if (fullViewRectangle(state, *entry, &rect)) zoomToWorldLocked(state, rect);
    }
    requestRedraw(state);
}

void showFullViewSource(ViewState& state) {
    bool shown = false;
    {
        DatabaseHold database(state);
        ViewLock lock(state);
        // Only the user's own view, once calibration's is gone, takes it.
        if (state.fullViewSource.empty() || vectorSize(state.saved) > 0) return;
        GeometryListIterator* it =
            state.maps != nullptr ? geometryListCreateIterator(state.maps, nullptr, 0) : nullptr;
        MapEntry* found = nullptr;
        // Testing found before the next item stops the walk at the first match.
        while (it != nullptr && found == nullptr && geometryListNextItem(it) != 0) {
            auto* entry = reinterpret_cast<MapEntry*>(geometryListGetName(it));
            const MapPayload* payload = entry->payload;
            if (payload != nullptr && payload->source != nullptr &&
                state.fullViewSource == payload->source)
                found = entry;
        }
        if (it != nullptr) geometryListDeleteIterator(it);
        // The source stays pending here, so a later call can show the map once its entry is
        // listed.
        if (found == nullptr) return;
        // In front of the others as Full View of Map puts it: a choice of the user's own
        // (foreground, background) gives way, and the profile keeps what is shown.
        putInTier(state, *found, tierNormal);
        WorldRect rect;
        if (fullViewRectangle(state, *found, &rect)) zoomToWorldLocked(state, rect);
        // Cleared so that the full view happens once and later calls leave the user's own
        // navigation alone.
        state.fullViewSource.clear();
        shown = true;
    }
    if (!shown) return;
    requestRedraw(state);
    announceScale(state);
}

void startAutoScroll(ViewState& state, int dx, int dy) {
    ViewLock lock(state);
    state.following = false;
    state.scrollDx = dx;
    state.scrollDy = dy;
    // A thread already running picks up the direction stored above.
    if (state.scrollThread != nullptr) return;
    if (state.scrollStop == nullptr) state.scrollStop = createSyncSignal(1, 0);
    if (state.scrollStop == nullptr) return;
    // A signal still set would end the new thread after its first step.
    clearSyncSignal(state.scrollStop);
    KalmoThread* thread = createThread(&scrollMain, reinterpret_cast<KalmoWord>(&state));
    if (thread == nullptr) return;
    if (startThread(thread) != 0) {
        deleteThread(thread);
        return;
    }
    // Recorded only once started, so after a failed start the next call tries again, reusing the
    // signal.
    state.scrollThread = thread;
}

void stopAutoScroll(ViewState& state) {
    KalmoThread* thread = nullptr;
    {
        ViewLock lock(state);
        state.following = false;
        // Only copied here: the lock must be released before the wait below, because scrollMain
        // takes it in each round and could never finish.
        thread = state.scrollThread;
    }
    if (thread != nullptr) {
        // Cuts short the pause between two rounds; the thread then leaves its loop.
        setSyncSignal(state.scrollStop);
        KalmoThread* threads[1] = {thread};
        waitThreadTermination(-1, 1, threads);
        deleteThread(thread);
        ViewLock lock(state);
        state.scrollThread = nullptr;
    }
    if (state.scrollThread == nullptr && state.scrollStop != nullptr) {
        // Deleted only after the wait for the thread, since scrollMain uses the signal up to its
        // last round. A signal left over from a failed start goes here too.
        deleteSyncSignal(state.scrollStop);
        state.scrollStop = nullptr;
    }
}

} // namespace tavlo
