// The trail board drawn over the maps: recorded tracks, opened tracks and routes as 2-pixel
// lines, waypoints as marks with their names.
#pragma once

#include "trail_board.h"
#include "view_state.h"

namespace tavlo {

inline constexpr PlatformColour recordedTrailColour = platformRgb(230, 0, 190);
inline constexpr PlatformColour openedTrailColour = platformRgb(0, 80, 255);

// The board of "tavloTrailBoard", when one is set.
void drawTrail(ViewState& state, const ScreenRect& area);
void drawTrailBoard(ViewState& state, const tracks::TrailBoard& board, const ScreenRect& area);

} // namespace tavlo
