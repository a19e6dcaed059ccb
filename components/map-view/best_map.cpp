// Choosing the most detailed map at the avatar or at the view's centre.
#include "best_map.h"

#include "map_order.h"
#include "view_state.h"

namespace tavlo {
namespace {

// The point the choice is made at: the first avatar when following, else the view's centre.
bool choicePoint(ViewState& state, std::int64_t* x, std::int64_t* y) {
    if (state.following && state.lais != nullptr) {
        GeometryListIterator* it = geometryListCreateIterator(state.lais, nullptr, 0);
        bool found = false;
        if (it != nullptr && geometryListNextItem(it) != 0) {
            const auto* lai = reinterpret_cast<const LaiEntry*>(geometryListGetName(it));
            *x = lai->area.scalars.wide[0];
            *y = lai->area.scalars.wide[1];
            found = true;
        }
        if (it != nullptr) geometryListDeleteIterator(it);
        if (found) return true;
    }
    const ScreenRect& v = state.view;
    return worldOfDisplay(state.frame, (v.x0 + v.x1) / 2, (v.y0 + v.y1) / 2, x, y);
}

} // namespace

void chooseFrontMap(ViewState& state) {
    MapEntry* previous = state.frontMap;
    state.frontMap = nullptr;
    std::int64_t x = 0, y = 0;
    if (!state.bestMap || state.maps == nullptr || !choicePoint(state, &x, &y)) return;
    GeometryListIterator* it = geometryListCreateIterator(state.maps, nullptr, 0);
    if (it == nullptr) return;
    __int128 finest = 0;
    while (geometryListNextItem(it) != 0) {
        auto* entry = reinterpret_cast<MapEntry*>(geometryListGetName(it));
        WorldRect m;
        std::int64_t fx = 0, fy = 0;
        if (!mapGeometry(state, *entry, &m, &fx, &fy) || fx <= 0 || fy <= 0) continue;
        if (x < m.x0 || x > m.x1 || y < m.y0 || y > m.y1) continue;
        // The area of a picture pixel: at one point both axes compare alike.
        const __int128 area = static_cast<__int128>(fx) * fy;
        const bool finer = state.frontMap == nullptr || area < finest;
        const bool keeps = area == finest && entry == previous;
        if (finer || keeps) {
            state.frontMap = entry;
            finest = area;
        }
    }
    geometryListDeleteIterator(it);
}

MapEntry* frontMapAt(ViewState& state, std::int64_t x, std::int64_t y) {
    if (!state.bestMap || state.frontMap == nullptr || state.maps == nullptr) return nullptr;
    // Only an entry of the list now shown: a saved state may have taken the list it came from.
    bool listed = false;
    forEachMapEntry(state.maps, 0,
                    [&](MapEntry& entry) { listed = listed || &entry == state.frontMap; });
    WorldRect m;
    std::int64_t fx = 0, fy = 0;
    if (!listed || !mapGeometry(state, *state.frontMap, &m, &fx, &fy)) return nullptr;
    return x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1 ? state.frontMap : nullptr;
}

} // namespace tavlo
