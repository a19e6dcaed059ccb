// The stylus rules of the view: the edge zone that scrolls, the dragged selection that zooms,
// and the long press that opens the popup menu. The caller supplies the time and carries out
// what comes back.
#pragma once

#include <cstdint>

#include "navigation.h"
#include "orvik/map_view_bits.h"

namespace tavlo {

enum PenState : int { penUp = 0, penDownOrMoved = 1, penDoubleTap = 2 };

using orvik::allowScrolling;
using orvik::allowZoomAndSelect;

inline constexpr int edgeZonePixels = 30;
inline constexpr std::uint32_t longPressMilliseconds = 100;
inline constexpr std::int64_t shortDragSquaredPixels = 24;

struct StylusState {
    bool selecting = false;
    int cornerAX = 0, cornerAY = 0, cornerBX = 0, cornerBY = 0;
    bool held = false;
    std::uint32_t pressTick = 0; // milliseconds of a monotonic clock at pen-down
    // A desktop pointer's pan: where the pointer was at its last step.
    bool panning = false;
    int panX = 0, panY = 0;
};

struct StylusInput {
    int x = 0, y = 0;
    int pen = penUp;
    std::uint32_t now = 0; // the same clock; differences wrap as unsigned
    int allowed = 0;       // AllowedActionBit set
    bool autoScrollRunning = false;
    ScreenRect view;
};

struct StylusOutcome {
    bool startScroll = false; // start or redirect auto-scroll toward (dx, dy)
    int dx = 0, dy = 0;
    bool stopScroll = false;
    bool redraw = false; // the selection changed
    bool zoomToSelection = false;
    ScreenRect selection;  // normalised, for zoomToSelection
    bool openMenu = false; // at (x, y) of the input
};

// -1, 0 or +1 per axis: the 30-pixel zone along the view's edges.
void edgeDirection(const ScreenRect& view, int x, int y, int* dx, int* dy);

bool isLongPress(const StylusState& state, std::uint32_t now);
bool isShortDrag(const StylusState& state);

StylusOutcome stylusStep(StylusState& state, const StylusInput& input);

} // namespace tavlo
