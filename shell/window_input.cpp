// Keys, and the desktop pointer's wheel, right click and drags, as events for the components.
#include "placement_text.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {

// Turns key and pointer messages into the events the components understand. translateKey only
// maps: it fills in code and payload for its caller and leaves both alone when it returns false.
// The two pointer functions send or apply the result themselves and return true when the message
// is used up. They keep a drag's progress in the shell state and share its mouseCaptured flag, so
// a drag of the list's edge and a pan do not start during one another.
bool translateKey(unsigned message, PlatformWord first, PlatformWord second, KalmoWord* code,
                  KalmoWord* payload) {
    // A character is no key: ', %, & and ( share the arrows' codes, and taken as presses they
    // would start a scroll that no release ever ends.
    if (message != messageKeyDown && message != messageKeyUp) return false;
    const unsigned key = static_cast<unsigned>(first) & 0xFFFFu;
    const std::uint32_t releaseBits = keyFlagPreviousDown | keyFlagReleased;
    // Both flag bits are needed beside the key-up message for it to count as a release.
    const bool release = message == messageKeyUp &&
                         (static_cast<std::uint32_t>(second) & releaseBits) == releaseBits;
    switch (key) {
    // The arrows report press and release alike. They leave the switch for the last lines, where
    // the payload becomes 0 for a press and 1 for the release that ends the scroll.
    case keyUp: *code = eventScrollUp; break;
    case keyDown: *code = eventScrollDown; break;
    case keyLeft: *code = eventScrollLeft; break;
    case keyRight: *code = eventScrollRight; break;
    case keyAdd:
    case keyAppButton1:
        // Acts on the release only, so holding the key down makes one step, not a row of them.
        if (!release) return false;
        *code = eventScaleStepUp;
        *payload = 0;
        return true;
    case keySubtract:
    case keyAppButton2:
        if (!release) return false;
        *code = eventScaleStepDown;
        *payload = 0;
        return true;
    // The desktop's keys act on each press, repeats included; in is the smaller denominator.
    // + and - make fine steps (two leading digits), PgUp and PgDn coarse ones (one).
    case keyPlusEquals:
    case keyMinus:
        if (message != messageKeyDown) return false;
        *code = key == keyPlusEquals ? eventScaleStepDown100 : eventScaleStepUp100;
        *payload = 0;
        return true;
    case keyPageUp:
    case keyPageDown:
        if (message != messageKeyDown) return false;
        *code = key == keyPageUp ? eventScaleStepDown : eventScaleStepUp;
        *payload = 0;
        return true;
    case keyHome:
        if (message != messageKeyDown) return false;
        *code = eventShowAllMaps;
        *payload = 0;
        return true;
    default: return false;
    }
    *payload = release ? 1 : 0;
    return true;
}

} // namespace orvik

namespace orvik {
namespace {

// A right button that moves less than this (in pixels, either way) was a click: the menu.
constexpr int clickSlop = 4;

// The record is a local: its address is good only until sendEvent returns.
void sendGesture(int gesture, int x, int y, KalmoWord amount) {
    PointerGestureRecord record{};
    geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
    record.x = x;
    record.y = y;
    record.gesture = gesture;
    record.amount = amount;
    sendEvent(eventPointerGesture, reinterpret_cast<KalmoWord>(&record));
}

// Calls the window system only when the state changes, so captures and releases stay paired even
// if the same state is asked for twice. Capture keeps the drag's messages coming when the pointer
// leaves the window.
void capture(ShellState& s, bool on) {
    if (on && !s.mouseCaptured) windowSetCapture(s.window);
    if (!on && s.mouseCaptured) windowReleaseCapture();
    s.mouseCaptured = on;
}

} // namespace

bool onMapsListEdge(unsigned message, PlatformWord second) {
    ShellState& s = shell();
    const int x = platformPointX(second);
    const int y = platformPointY(second);
    PlatformRect client{};
    windowGetClientRect(s.window, &client);
    const int clientWidth = client.right - client.left;
    if (message == messageLeftButtonDown && !s.mouseCaptured) {
        // The shown width, which may differ from the wished one in mapsListWidth, decides where
        // the edge is.
        const int left = client.right - shownMapsListWidth(s.mapsListWidth, clientWidth);
        // The grip lies just outside the list. With the edge at 200 and a grip of 6, x from 194 to
        // 199 takes hold and 200 belongs to the list.
        if (getConfig(componentListView, config::viewerHide) != 0 || x >= left ||
            x < left - mapsListGrip || y < client.top || y >= client.top + mapsListHeight)
            return false;
        s.resizingMapsList = true;
        // The edge keeps its distance from the pointer, so the press itself moves nothing.
        s.mapsListGrab = left - x;
        capture(s, true);
        return true;
    }
    if (!s.resizingMapsList) return false;
    s.mapsListWidth = shownMapsListWidth(client.right - (x + s.mapsListGrab), clientWidth);
    placeMapsList();
    // The release has already been applied as a last move above, so the edge ends where the button
    // was let go.
    if (message == messageLeftButtonUp) {
        s.resizingMapsList = false;
        capture(s, false);
    }
    return true;
}

bool onDesktopPointer(unsigned message, PlatformWord first, PlatformWord second) {
    ShellState& s = shell();
    const int x = platformPointX(second);
    const int y = platformPointY(second);
    switch (message) {
    case messageMouseWheel: {
        // The high half is signed: 0xFF88 is -120, a turn the other way. Small turns add up until
        // they make a notch.
        s.wheelRest +=
            static_cast<std::int16_t>((static_cast<std::uint32_t>(first) >> 16) & 0xFFFFu);
        const int notches = s.wheelRest / wheelNotch;
        // Division cuts towards zero, so the rest keeps its sign. If a notch is 120, -150 gives
        // one notch back and leaves -30.
        s.wheelRest -= notches * wheelNotch;
        if (notches != 0) sendGesture(gestureWheel, x, y, notches);
        return true;
    }
    case messageRightButtonDown:
    case messageMiddleButtonDown:
        // While a drag is going on, another button is swallowed and does not restart it.
        if (s.pointerButton != 0 || s.mouseCaptured) return true;
        // The message number names the button that holds the drag; 0 means none.
        s.pointerButton = message;
        s.pointerDownX = x;
        s.pointerDownY = y;
        s.pointerPanning = message == messageMiddleButtonDown;
        capture(s, true);
        if (s.pointerPanning) sendGesture(gesturePanBegin, x, y, 0);
        return true;
    case messageMouseMove:
        if (s.pointerButton == 0) return false;
        if (!s.pointerPanning) {
            const int dx = x - s.pointerDownX, dy = y - s.pointerDownY;
            // Moves of up to 3 pixels both ways are still a click; 4 in either direction starts
            // the pan.
            if (dx > -clickSlop && dx < clickSlop && dy > -clickSlop && dy < clickSlop) return true;
            s.pointerPanning = true;
            // Starts at the point of the press, not here, so the distance already covered is not
            // lost.
            sendGesture(gesturePanBegin, s.pointerDownX, s.pointerDownY, 0);
        }
        sendGesture(gesturePanMove, x, y, 0);
        return true;
    case messageRightButtonUp:
    case messageMiddleButtonUp: {
        const bool own =
            (message == messageRightButtonUp && s.pointerButton == messageRightButtonDown) ||
            (message == messageMiddleButtonUp && s.pointerButton == messageMiddleButtonDown);
        // Letting go of the other button is used up without ending the drag.
        if (!own) return true;
        s.pointerButton = 0;
        capture(s, false);
        // A press that never became a pan asks for the menu where it began, not where it ended.
        if (s.pointerPanning) sendGesture(gesturePanEnd, x, y, 0);
        else sendGesture(gestureMenu, s.pointerDownX, s.pointerDownY, 0);
        s.pointerPanning = false;
        return true;
    }
    default: return false;
    }
}

} // namespace orvik
