// The records that stylus, menu-entry and calibration events carry.
#pragma once

#include <cstdint>

#include "kalmo.h"

namespace tavlo {

// Event 5: a point with screen scalars, then the action word (0 up, 1 down or moving, 2 double
// tap).
struct StylusRecord {
    GeometryObject point;
    std::int32_t x;
    std::int32_t y;
    KalmoWord action;
};

// Events 14 and 22: the map's item handle, the menu entry number and the tapped point.
struct ItemMenuRecord {
    KalmoWord item;
    KalmoWord entry;
    GeometryObject point;
    std::int32_t x;
    std::int32_t y;
};

static_assert(offsetof(StylusRecord, x) == sizeof(GeometryObject));
static_assert(offsetof(ItemMenuRecord, x) == offsetof(ItemMenuRecord, point) + sizeof(GeometryObject));

} // namespace tavlo
