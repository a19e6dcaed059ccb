// The maps' tiers and the order the profile keeps of them.
#include "map_order.h"

#include <cstring>

#include "view_state.h"

namespace tavlo {
namespace {

bool sourceIs(const MapEntry& entry, const std::string& source) {
    return entry.payload != nullptr && entry.payload->source != nullptr &&
           source == entry.payload->source;
}

} // namespace

int putInTier(ViewState& state, MapEntry& entry, MapTier tier) {
    const int put = geometryListSetLevel(state.maps, reinterpret_cast<KalmoWord>(&entry), tier,
                                         tier == tierBackground ? 0 : 1);
    if (put == 0) entry.tier = tier;
    return put;
}

std::vector<std::pair<bool, std::string>> orderedMaps(ViewState& state) {
    std::vector<std::pair<bool, std::string>> order;
    // Upward is the foreground first, each tier front to back.
    forEachMapEntry(state.maps, 0, [&](MapEntry& entry) {
        if (entry.tier != tierNormal && entry.payload != nullptr &&
            entry.payload->source != nullptr)
            order.emplace_back(entry.tier == tierForeground, entry.payload->source);
    });
    for (const auto& saved : state.savedOrder) {
        bool there = false;
        forEachMapEntry(state.maps, 0,
                        [&](MapEntry& entry) { there = there || sourceIs(entry, saved.second); });
        if (!there) order.push_back(saved);
    }
    return order;
}

void applySavedOrder(ViewState& state) {
    for (const auto& [foreground, source] : state.savedOrder) {
        MapEntry* found = nullptr;
        forEachMapEntry(state.maps, 0, [&](MapEntry& entry) {
            if (found == nullptr && sourceIs(entry, source)) found = &entry;
        });
        if (found == nullptr) continue;
        // Each at the back of its tier in turn: the tier ends up in the saved order.
        if (geometryListSetLevel(state.maps, reinterpret_cast<KalmoWord>(found),
                                 foreground ? tierForeground : tierBackground, 0) == 0)
            found->tier = foreground ? tierForeground : tierBackground;
    }
}

} // namespace tavlo
