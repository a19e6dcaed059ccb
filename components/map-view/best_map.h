// The best map in front: of the maps that contain the avatar (or the view's centre when the
// view does not follow it), the most detailed one, the fewest world units per picture pixel,
// is drawn over the others while the switch "Best Map" is on.
#pragma once

#include <cstdint>

namespace tavlo {

struct ViewState;
struct MapEntry;

// Chooses the map to draw in front for this frame into state.frontMap (null: none, or the
// switch is off). A map that stays as detailed as any other at the point keeps its place, so
// the choice changes only when the point leaves it or a more detailed map comes under it.
// Under viewLock.
void chooseFrontMap(ViewState& state);
// The map drawn in front when it lies under the world point, so that the map menu acts on
// the map the user sees there; null otherwise. Under viewLock.
MapEntry* frontMapAt(ViewState& state, std::int64_t x, std::int64_t y);

} // namespace tavlo
