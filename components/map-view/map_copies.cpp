// The copies of a map in sight across the antimeridian.
#include "map_copies.h"

#include <limits>

namespace tavlo {
namespace {

// Only a world far narrower than the view needs more.
constexpr std::int64_t mostTurns = 16;

} // namespace

std::int64_t clampWide(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

bool meetsArea(const ViewFrame& frame, const WorldRect& map, const ScreenRect& area) {
    if (frame.zoom <= 0 || area.x1 < area.x0 || area.y1 < area.y0) return false;
    // A pixel plus the origin, times the zoom, gives world units; 128 bits keep the product from
    // overflowing. With origin 100 and zoom 10, pixels 0..50 cover 1000..1500.
    const __int128 left = (static_cast<__int128>(area.x0) + frame.originX) * frame.zoom;
    const __int128 top = (static_cast<__int128>(area.y0) + frame.originY) * frame.zoom;
    const __int128 right = (static_cast<__int128>(area.x1) + frame.originX) * frame.zoom;
    const __int128 bottom = (static_cast<__int128>(area.y1) + frame.originY) * frame.zoom;
    // Edges count as inside, so a map starting exactly at 1500 still meets that area.
    return map.x0 <= right && map.x1 >= left && map.y0 <= bottom && map.y1 >= top;
}

std::int64_t turnsInSight(const ViewFrame& frame, const ScreenRect& area) {
    const std::int64_t period = wrapPeriod(frame);
    if (period <= 0) return 0;
    // The width is divided by the period rounding up, plus one for a copy cut by the edge: width
    // 1000 and period 400 give 3 + 1 = 4.
    const std::int64_t turns = (static_cast<std::int64_t>(area.width()) + period - 1) / period + 1;
    return turns > mostTurns ? mostTurns : turns;
}

// A positive turn moves the copy right: with period 400, turn 1 takes origin 100 to -300, and a
// point at pixel 20 appears at 420.
ViewFrame copyFrame(const ViewFrame& frame, std::int64_t turn) {
    ViewFrame copy = frame;
    if (turn != 0)
        copy.originX = clampWide(static_cast<__int128>(frame.originX) -
                                 static_cast<__int128>(turn) * wrapPeriod(frame));
    return copy;
}

} // namespace tavlo
