// Where a map is in sight: at its own longitude and at its copies a whole turn of the earth
// east or west. Drawing and the choice of which pictures a frame needs ask the same question.
#pragma once

#include <cstdint>

#include "navigation.h"

namespace tavlo {

// The value held within 64 bits.
std::int64_t clampWide(__int128 v);

// Whether the world rectangle meets the display rectangle in the frame (corners included;
// each display pixel stands for the world point at its top-left corner).
bool meetsArea(const ViewFrame& frame, const WorldRect& map, const ScreenRect& area);

// Calls visit(copyFrame, turn) for each copy of the map that meets the area, west to east:
// copyFrame shows the copy `turn` turns east (turn 0 is the map's own place) where the view's
// frame shows the map itself.
template <typename Visit>
void forEachCopyInSight(const ViewFrame& frame, const WorldRect& map, const ScreenRect& area,
                        Visit&& visit);

// The number of turns east and west a view as wide as the area can show copies from.
std::int64_t turnsInSight(const ViewFrame& frame, const ScreenRect& area);

// The frame that shows the copy `turn` turns east where the frame shows the map itself.
ViewFrame copyFrame(const ViewFrame& frame, std::int64_t turn);

template <typename Visit>
void forEachCopyInSight(const ViewFrame& frame, const WorldRect& map, const ScreenRect& area,
                        Visit&& visit) {
    const std::int64_t turns = turnsInSight(frame, area);
    for (std::int64_t turn = -turns; turn <= turns; ++turn) {
        const ViewFrame copy = copyFrame(frame, turn);
        if (meetsArea(copy, map, area)) visit(copy, turn);
    }
}

} // namespace tavlo
