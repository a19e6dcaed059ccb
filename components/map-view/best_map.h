// The best map in front: of the maps that contain the avatar (or the view's centre when the
// view does not follow it), the most detailed one, the fewest world units per picture pixel,
// is drawn over the others while the switch "Best Map" is on.
#pragma once

namespace tavlo {

struct ViewState;
struct MapEntry;

// Chooses the map to draw in front for this frame into state.frontMap (null: none, or the
// switch is off). A map that stays as detailed as any other at the point keeps its place, so
// the choice changes only when the point leaves it or a more detailed map comes under it.
// Under viewLock.
void chooseFrontMap(ViewState& state);

} // namespace tavlo
