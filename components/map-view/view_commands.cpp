// The events the view handles and the commands of its popup menu.
#include <algorithm>
#include <string>
#include <vector>

#include "orvik/map_view_bits.h"
#include "orvik/records.h"
#include "decoration_text.h"
#include "map_order.h"
#include "orvik/text.h"
#include "platform/modal.h"
#include "platform/system.h"
#include "platform/window.h"
#include "avatar_state.h"
#include "view_state.h"

namespace tavlo {
namespace {

using orvik::ItemCommandRecord;
using orvik::MenuDescription;
using orvik::PointerGestureRecord;
using orvik::StylusRecord;

// Turns the events sent to the view into changes of its state. onEvent filters and sorts them.
// Pointer gestures and stylus records go through handlers of their own, which can open the popup
// menu at their point, and the entry chosen there goes on to runCommand with that same point. The
// handlers here that change the frame do so under a ViewLock in an inner block and ask for the
// redraw after that block has ended. Entries configured from outside share the menu with the
// view's own ones, their numbers shifted by commandExtraBase to tell them apart.
constexpr int commandFullView = 100, commandShowAll = 101, commandFullScreen = 102,
              commandBackground = 105, commandForeground = 106, commandJump = 108,
              commandFollow = 109, commandBestMap = 110, commandExtraBase = 1000;

// The menu's own entries and their bits in "tavloDisableMenuItems".
struct MenuEntry {
    int command;
    int disableBit;
};
// popupMenu walks this table at each opening to enable or grey the entries, so an own command
// without a row here is never greyed by the disable bits.
constexpr MenuEntry menuEntries[] = {
    {commandFullView, orvik::menuEntryFullView},
    {commandShowAll, orvik::menuEntryShowAll},
    {commandFullScreen, orvik::menuEntryFullScreen},
    {commandBackground, orvik::menuEntryBackground},
    {commandForeground, orvik::menuEntryForeground},
    {commandJump, orvik::menuEntryJumpToAvatar},
    {commandFollow, orvik::menuEntryFollowAvatar},
    {commandBestMap, orvik::menuEntryBestMap},
};

// The component names itself as sender, and onEvent drops events with that sender, so what is sent
// here does not come back as a command. A payload that is a pointer, such as runCommand's record,
// is good only until the caller returns.
void sendEvent(ViewState& state, KalmoWord code, KalmoWord payload) {
    const Event event{reinterpret_cast<KalmoWord>(state.component), eventClassOrvik, code, payload};
    componentDistribute(state.component, &event);
}

// Works on the scale's denominator and turns the stepped value back into a zoom by multiplying
// with degreesPerPixel: a denominator of 50000 at 7 a pixel gives a zoom of 350000. The redraw
// depends on a change, the announcement does not.
void scaleStepEvent(ViewState& state, int direction, int base) {
    bool changed = false;
    {
        ViewLock lock(state);
        const std::int64_t s = scaleDenominator(state.frame.zoom, state.degreesPerPixel);
        changed = setZoomKeepingCentreLocked(state,
                                             scaleStep(s, direction, base) * state.degreesPerPixel);
    }
    if (changed) requestRedraw(state);
    announceScale(state);
}

// One fine step (two leading digits, the tool bar's + and -) a notch, the world point under the
// pointer kept; steps past a scale limit stop at the last one allowed. The steps are summed first,
// so that one truncation is all the point may drift.
void wheelZoom(ViewState& state, int x, int y, std::int64_t notches) {
    bool changed = false;
    {
        ViewLock lock(state);
        const ScaleLimits limits = scaleLimits(state);
        // Turning the wheel by positive notches steps the denominator down, the same direction as
        // the scale-step-down events pass.
        const int direction = notches > 0 ? -1 : 1;
        const std::int64_t now = scaleDenominator(state.frame.zoom, state.degreesPerPixel);
        std::int64_t target = now;
        // Three notches take three steps from the current denominator. A large count ends at the
        // scale limit through the break, and a count of zero leaves target equal to now, so that
        // nothing is redrawn or announced.
        for (std::int64_t n = notches > 0 ? notches : -notches; n > 0; --n) {
            const std::int64_t next = scaleStep(target, direction, 100);
            if (next < limits.scaleMin || next > limits.scaleMax) break;
            target = next;
        }
        changed = target != now && setZoomKeepingPoint(state.frame, target * state.degreesPerPixel,
                                                       limits, x, y, true);
        // Following ends only when the zoom really changed; a notch against the scale limit leaves
        // it on.
        if (changed) state.following = false;
    }
    if (!changed) return;
    requestRedraw(state);
    announceScale(state);
}

// Moves the frame by the way the pointer went since the last call: from x 100 to x 90 the frame
// moves by +10, so the map follows the pointer. The begin gesture only records the starting point,
// which is why it asks for no redraw.
void panStep(ViewState& state, int gesture, int x, int y) {
    {
        ViewLock lock(state);
        StylusState& s = state.stylus;
        if (gesture == orvik::gesturePanBegin) {
            s.panning = true;
        } else if (!s.panning) {
            // A move or an end without a begin has no valid starting point in panX and panY, so it
            // is ignored and nothing is redrawn.
            return;
        } else {
            state.following = false;
            // Widened before subtracting, so that the difference of two far apart coordinates
            // cannot overflow an int.
            moveBy(state.frame, static_cast<std::int64_t>(s.panX) - x,
                   static_cast<std::int64_t>(s.panY) - y);
        }
        s.panX = x;
        s.panY = y;
        // The end gesture has already moved the frame by its last stretch above; only then is the
        // pan closed, so no part of the movement is lost.
        if (gesture == orvik::gesturePanEnd) s.panning = false;
    }
    if (gesture != orvik::gesturePanBegin) requestRedraw(state);
}

// The map is looked up and moved to its tier under one lock, so the entry pointer is not used
// after the lock is gone. Where no map lies under the point, the order, the automatic choice and
// the screen all stay as they were.
void setVisibility(ViewState& state, int x, int y, bool foreground) {
    {
        ViewLock lock(state);
        MapEntry* entry = mapUnderPoint(state, x, y, false);
        if (entry == nullptr) return;
        putInTier(state, *entry, foreground ? tierForeground : tierBackground);
        // The user's own order takes over from the automatic one.
        state.bestMap = false;
    }
    requestRedraw(state);
}

// With tavloSelectionWithoutMap at 0 this zooms to the map under the point, otherwise it shows all
// maps. The map found also goes back to the normal tier, which undoes an earlier move to the
// foreground or background, yet bestMap is left alone here, unlike in setVisibility.
void fullViewAt(ViewState& state, int x, int y) {
    {
        ViewLock lock(state);
        if (readInt(state, config::tavloSelectionWithoutMap) == 0) {
            MapEntry* entry = mapUnderPoint(state, x, y, false);
            WorldRect rect{};
            if (entry != nullptr) {
                putInTier(state, *entry, tierNormal);
                fullViewRectangle(state, *entry, &rect);
            }
            zoomToWorldLocked(state, rect);
        } else {
            showAllMapsLocked(state);
        }
    }
    requestRedraw(state);
    announceScale(state);
}

// anywhere: an entry of "tavloAnywhereMenu", sent without a map too.
void runCommand(ViewState& state, int command, int x, int y, bool anywhere = false) {
    switch (command) {
    case commandFullView: fullViewAt(state, x, y); return;
    case commandShowAll: {
        // The braces of the case end the lock before the redraw and the announcement that follow
        // them; the other locked cases are built the same way.
        ViewLock lock(state);
        showAllMapsLocked(state);
    }
        requestRedraw(state);
        announceScale(state);
        return;
    case commandFullScreen: sendEvent(state, eventFullScreenToggle, 0); return;
    case commandBackground:
    case commandForeground: setVisibility(state, x, y, command == commandForeground); return;
    case commandJump: {
        ViewLock lock(state);
        // Following is switched off within the same lock as the jump, so no other holder of the
        // lock sees the new position with following still on.
        state.following = false;
        jumpToAvatarLocked(state);
    }
        requestRedraw(state);
        return;
    case commandFollow: setFollow(state, 2); return;
    case commandBestMap: {
        ViewLock lock(state);
        state.bestMap = !state.bestMap;
    }
        requestRedraw(state);
        return;
    default: break;
    }
    // What is left are the configured entries, whose ids lie above the base. An unknown id up to
    // and including 1000 does nothing.
    if (command <= commandExtraBase) return;
    ItemCommandRecord record{};
    {
        ViewLock lock(state);
        MapEntry* entry =
            mapUnderPoint(state, x, y, readInt(state, config::tavloSelectionWithoutMap) != 0);
        if (entry == nullptr && !anywhere) return;
        // Item 0 stands for no map under the point, which only an anywhere entry gets as far as
        // sending.
        record.item = entry != nullptr ? entry->item : 0;
    }
    // Takes off the shift that popupMenu added: a configured command 7 has the menu id 1007 and is
    // sent as 7 again.
    record.command = command - commandExtraBase;
    geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
    record.x = x;
    record.y = y;
    sendEvent(state, eventItemMenuEntry, reinterpret_cast<KalmoWord>(&record));
}

// The popup is shared and lives on between openings, so the configured entries are appended for
// one showing and removed again afterwards. Their ids are gathered in added, those of tavloMenu
// first and those of tavloAnywhereMenu after them.
void popupMenu(ViewState& state, int x, int y) {
    PlatformMenu* popup = state.draw.popup;
    if (popup == nullptr) return;
    std::vector<int> added;
    std::size_t mapEntries = 0; // added[mapEntries] on are the anywhere entries
    bool complete = true;
    const orvik::ConfigKey menus[] = {config::tavloMenu, config::tavloAnywhereMenu};
    for (const orvik::ConfigKey key : menus) {
        const auto* extra = reinterpret_cast<const MenuDescription*>(readKey(state, key));
        const int extraCount = orvik::usableItemCount(extra);
        for (int k = 0; k < extraCount && complete; ++k) {
            const std::u16string label =
                orvik::text::toUtf16(extra->labels[k] != nullptr ? extra->labels[k] : "");
            const int id = commandExtraBase + extra->commands[k];
            if (menuAppendItem(popup, 0, id, label.c_str()) == 0) {
                // One failed append gives up the whole menu: it is not shown, choice stays 0, and
                // the entries appended so far are still removed below.
                complete = false;
                break;
            }
            added.push_back(id);
        }
        // Marks where the first menu's ids end. With two map entries and three anywhere entries
        // added holds five ids and mapEntries is 2, so the search below looks at indices 2 to 4.
        if (key.text == menus[0].text) mapEntries = added.size();
    }
    int choice = 0;
    if (complete) {
        // A bit set in either word greys the entry, so the configuration and the avatar's state
        // can each disable it but neither can enable what the other disabled.
        const int disabled =
            readInt(state, config::tavloDisableMenuItems) | avatarDisabledEntries(state);
        for (const MenuEntry& entry : menuEntries)
            menuEnableItem(popup, entry.command, (disabled & entry.disableBit) == 0);
        bool following = false;
        bool bestMap = false;
        {
            // The two flags are copied out so that the lock is not held while menuTrack waits for
            // the user's choice.
            ViewLock lock(state);
            following = state.following;
            bestMap = state.bestMap;
        }
        menuCheckItem(popup, commandFollow, following ? 1 : 0);
        menuCheckItem(popup, commandBestMap, bestMap ? 1 : 0);
        PlatformPoint point{x, y};
        if (state.window != nullptr) windowClientToScreen(state.window, &point);
        choice = menuTrack(popup, trackLeftAlign | trackTopAlign, point.x, point.y, state.window);
        if (choice == commandFullScreen) {
            // The tick for full screen is kept in the menu item alone and flipped on each choice,
            // whereas those for following and best map are set from the state at every opening. An
            // item state below zero counts as not ticked.
            const int flags = menuGetItemState(popup, commandFullScreen);
            menuCheckItem(popup, commandFullScreen,
                          flags >= 0 && (flags & menuItemChecked) != 0 ? 0 : 1);
        }
    }
    // Done before the command runs, whether or not the menu was shown, so that the next opening
    // does not find the entries twice. The ids stay in added for the search that follows.
    for (int id : added) menuRemoveItem(popup, id);
    const bool anywhere = std::find(added.begin() + static_cast<std::ptrdiff_t>(mapEntries),
                                    added.end(), choice) != added.end();
    if (choice != 0) runCommand(state, choice, x, y, anywhere);
}

// stylusStep decides under the lock what the record means, and its outcome is carried out after
// the lock is released, since popupMenu takes the lock itself and then waits for the user. A
// record without a point type is dropped before its coordinates are read.
void stylusEvent(ViewState& state, const StylusRecord* record) {
    if (record == nullptr || record->point.type == nullptr) return;
    const int x = static_cast<int>(geometryGetScalar(&record->point, 0));
    const int y = static_cast<int>(geometryGetScalar(&record->point, 1));
    StylusOutcome out;
    ScreenRect selection;
    {
        ViewLock lock(state);
        StylusInput in;
        in.x = x;
        in.y = y;
        in.pen = static_cast<int>(record->action);
        in.now = systemTickCount();
        in.allowed = readInt(state, config::tavloAllowedActions);
        in.autoScrollRunning = state.scrollThread != nullptr;
        in.view = state.view;
        out = stylusStep(state.stylus, in);
        if (out.zoomToSelection) {
            std::int64_t wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
            // Both corners must convert to world positions; if one does not, the zoom is left out.
            if (worldOfDisplay(state.frame, out.selection.x0, out.selection.y0, &wx0, &wy0) &&
                worldOfDisplay(state.frame, out.selection.x1, out.selection.y1, &wx1, &wy1))
                zoomToWorldLocked(state, WorldRect{wx0, wy0, wx1, wy1});
        }
    }
    if (out.startScroll) startAutoScroll(state, out.dx, out.dy);
    if (out.stopScroll) stopAutoScroll(state);
    if (out.redraw || out.zoomToSelection) requestRedraw(state);
    if (out.zoomToSelection) announceScale(state);
    if (out.openMenu) popupMenu(state, x, y);
}

// Each gesture needs its own permission: the wheel that to zoom, the three pan gestures that to
// scroll. The menu opens without either.
void gestureEvent(ViewState& state, const PointerGestureRecord* record) {
    if (record == nullptr || record->point.type == nullptr) return;
    const int x = static_cast<int>(geometryGetScalar(&record->point, 0));
    const int y = static_cast<int>(geometryGetScalar(&record->point, 1));
    const int allowed = readInt(state, config::tavloAllowedActions);
    switch (static_cast<int>(record->gesture)) {
    case orvik::gestureWheel:
        if ((allowed & allowZoomAndSelect) != 0) wheelZoom(state, x, y, record->amount);
        break;
    case orvik::gesturePanBegin:
    case orvik::gesturePanMove:
    case orvik::gesturePanEnd:
        if ((allowed & allowScrolling) != 0)
            panStep(state, static_cast<int>(record->gesture), x, y);
        break;
    case orvik::gestureMenu: popupMenu(state, x, y); break;
    default: break;
    }
}

// The payload works as a switch: 0 starts scrolling in the direction given by dx and dy, any other
// value stops it.
void scrollEvent(ViewState& state, KalmoWord payload, int dx, int dy) {
    if ((readInt(state, config::tavloAllowedActions) & allowScrolling) == 0) return;
    if (payload == 0) startAutoScroll(state, dx, dy);
    else stopAutoScroll(state);
}

} // namespace

// Entry point for events; the result is 0 whether or not the event was handled. Events of another
// class and those the component sent itself are dropped before their payload is looked at, as its
// meaning depends on the code.
int onEvent(Performer* performer, const Event* event) {
    Performer* component = componentGetComponent(performer);
    ViewState* state = viewOf(component);
    if (state == nullptr || event == nullptr || event->eventClass != eventClassOrvik ||
        event->sender == reinterpret_cast<KalmoWord>(component))
        return 0;
    const bool zoomAllowed =
        (readInt(*state, config::tavloAllowedActions) & allowZoomAndSelect) != 0;
    switch (event->code) {
    case eventScrollUp: scrollEvent(*state, event->payload, 0, -1); break;
    case eventScrollDown: scrollEvent(*state, event->payload, 0, 1); break;
    case eventScrollLeft: scrollEvent(*state, event->payload, -1, 0); break;
    case eventScrollRight: scrollEvent(*state, event->payload, 1, 0); break;
    case eventStylus:
        stylusEvent(*state, reinterpret_cast<const StylusRecord*>(event->payload));
        break;
    case eventScaleStepUp:
    case eventScaleStepDown:
    case eventScaleStepUp100:
    case eventScaleStepDown100:
        if (zoomAllowed) {
            const bool up = event->code == eventScaleStepUp || event->code == eventScaleStepUp100;
            const bool hundred =
                event->code == eventScaleStepUp100 || event->code == eventScaleStepDown100;
            scaleStepEvent(*state, up ? 1 : -1, hundred ? 100 : 10);
        }
        break;
    case eventPointerGesture:
        gestureEvent(*state, reinterpret_cast<const PointerGestureRecord*>(event->payload));
        break;
    case eventShowAllMaps:
        // The event obeys the same disable bit as the menu entry. The point 0, 0 is a filler, as
        // this command does not use one.
        if ((readInt(*state, config::tavloDisableMenuItems) & orvik::menuEntryShowAll) == 0)
            runCommand(*state, commandShowAll, 0, 0);
        break;
    case eventScaleAnnounced:
        if (zoomAllowed) {
            bool changed = false;
            {
                ViewLock lock(*state);
                // The payload's low 32 bits are read as a signed denominator and widened before
                // the multiplication, so the product is formed in 64 bits.
                changed = setZoomKeepingCentreLocked(
                    *state, static_cast<std::int64_t>(static_cast<std::int32_t>(event->payload)) *
                                state->degreesPerPixel);
            }
            if (changed) requestRedraw(*state);
            announceScale(*state);
        }
        break;
    case eventJumpToMap:
        showMapByItem(*state, event->payload);
        announceScale(*state);
        break;
    case eventOpenCalibration: {
        const auto* record = reinterpret_cast<const ItemCommandRecord*>(event->payload);
        if (record != nullptr && record->point.type != nullptr)
            openCalibrationDialog(*state, record->item,
                                  static_cast<int>(geometryGetScalar(&record->point, 0)),
                                  static_cast<int>(geometryGetScalar(&record->point, 1)));
        break;
    }
    case eventStoreCalibration: storeCalibration(*state); break;
    default: break;
    }
    return 0;
}

} // namespace tavlo
