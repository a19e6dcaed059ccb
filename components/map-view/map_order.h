// The order of the maps: three tiers of the map list, drawn back to front (the maps the user
// sent to the background, the others, the maps the user brought to the foreground), and that
// choice as the profile keeps it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kalmo.h"

namespace tavlo {

struct ViewState;
struct MapEntry;

// Calls visit with each map entry of the list, upward (direction 0: the foreground first,
// each tier front to back) or downward (1: as the maps are drawn). Under viewLock.
template <typename Visit>
void forEachMapEntry(GeometryList* maps, int direction, Visit visit);

enum MapTier : int { tierForeground = 0, tierNormal = 1, tierBackground = 2, tierCount = 3 };

// Puts the map in the tier: at the front of the foreground and of the others, at the end
// (furthest back) of the background. 0, or the list's failure. Under viewLock.
int putInTier(ViewState& state, MapEntry& entry, MapTier tier);
// The maps in the foreground and in the background, front to back within each, as the
// profile keeps them; then the choices read from the profile for maps not there now.
// Under viewLock.
std::vector<std::pair<bool, std::string>> orderedMaps(ViewState& state);
// Puts the maps named in the profile's choices (state.savedOrder) in their tiers and order.
// Under viewLock.
void applySavedOrder(ViewState& state);

template <typename Visit>
void forEachMapEntry(GeometryList* maps, int direction, Visit visit) {
    if (maps == nullptr) return;
    GeometryListIterator* it = geometryListCreateIterator(maps, nullptr, direction);
    if (it == nullptr) return;
    while (geometryListNextItem(it) != 0)
        visit(*reinterpret_cast<MapEntry*>(geometryListGetName(it)));
    geometryListDeleteIterator(it);
}

} // namespace tavlo
