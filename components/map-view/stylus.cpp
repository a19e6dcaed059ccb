// One stylus step: edge-zone scrolling, the dragged zoom rectangle, the long press for the menu.
#include "stylus.h"

namespace tavlo {
namespace {

// Turns one pen sample at a time into an outcome for the caller, with StylusState carrying the
// hold and the selection between calls. While nothing is being selected, the edge zones are
// checked first; a pen-down elsewhere starts the hold and, if allowed, a selection. Once
// selecting, edges no longer matter: moves drag corner B, and lifting the pen either zooms or lets
// release test for a long press.
int edgeOf(int low, int high, int v) {
    // Widened so that the difference cannot overflow. For a view from 0 to 239, 29 gives -1, 30
    // gives 0 and 210 gives 1; points outside are in no zone.
    const long long fromLow = static_cast<long long>(v) - low;
    const long long fromHigh = static_cast<long long>(high) - v;
    if (fromLow >= 0 && fromLow < edgeZonePixels) return -1;
    if (fromHigh >= 0 && fromHigh < edgeZonePixels) return 1;
    return 0;
}

void release(StylusState& state, const StylusInput& input, StylusOutcome& out) {
    if (isLongPress(state, input.now)) out.openMenu = true;
    state.held = false;
}

} // namespace

void edgeDirection(const ScreenRect& view, int x, int y, int* dx, int* dy) {
    *dx = edgeOf(view.x0, view.x1, x);
    *dy = edgeOf(view.y0, view.y1, y);
}

bool isLongPress(const StylusState& state, std::uint32_t now) {
    // The unsigned difference survives a clock wrap: pressed at 0xFFFFFFF0 and now 0x60 gives 112
    // ms, a long press.
    return state.held && static_cast<std::uint32_t>(now - state.pressTick) >= longPressMilliseconds;
}

bool isShortDrag(const StylusState& state) {
    const long long dx = static_cast<long long>(state.cornerBX) - state.cornerAX;
    const long long dy = static_cast<long long>(state.cornerBY) - state.cornerAY;
    // An offset of (4, 2) gives 20 and is short; (5, 0) gives 25 and is not.
    return dx * dx + dy * dy <= shortDragSquaredPixels;
}

StylusOutcome stylusStep(StylusState& state, const StylusInput& input) {
    StylusOutcome out;
    if (!state.selecting) {
        int dx = 0, dy = 0;
        edgeDirection(input.view, input.x, input.y, &dx, &dy);
        const bool inZone = dx != 0 || dy != 0;
        if (inZone || input.autoScrollRunning) {
            if ((input.allowed & allowScrolling) == 0) return out;
            if (inZone && input.pen == penDownOrMoved) {
                out.startScroll = true;
                out.dx = dx;
                out.dy = dy;
            } else {
                out.stopScroll = true;
            }
            return out;
        }
        if (input.pen == penDownOrMoved) {
            // Later moves keep the first tick, so the hold is timed from pen-down.
            if (!state.held) {
                state.held = true;
                state.pressTick = input.now;
            }
            if ((input.allowed & allowZoomAndSelect) != 0) {
                state.selecting = true;
                state.cornerAX = state.cornerBX = input.x;
                state.cornerAY = state.cornerBY = input.y;
            }
            return out;
        }
        release(state, input, out);
        return out;
    }

    switch (input.pen) {
    case penDownOrMoved:
        state.cornerBX = input.x;
        state.cornerBY = input.y;
        out.redraw = true;
        if (isShortDrag(state) && isLongPress(state, input.now)) {
            state.selecting = false;
            // With held cleared, lifting the pen afterwards does not open the menu again.
            state.held = false;
            out.openMenu = true;
        }
        return out;
    case penUp:
        state.selecting = false;
        if (!isShortDrag(state)) {
            out.zoomToSelection = true;
            out.selection.x0 = state.cornerAX < state.cornerBX ? state.cornerAX : state.cornerBX;
            out.selection.x1 = state.cornerAX < state.cornerBX ? state.cornerBX : state.cornerAX;
            out.selection.y0 = state.cornerAY < state.cornerBY ? state.cornerAY : state.cornerBY;
            out.selection.y1 = state.cornerAY < state.cornerBY ? state.cornerBY : state.cornerAY;
            state.held = false;
            return out;
        }
        release(state, input, out);
        return out;
    default: return out;
    }
}

} // namespace tavlo
