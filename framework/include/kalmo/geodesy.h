// Distances on the earth (a sphere of the WGS84 semi-major axis) and the sexagesimal split of
// world coordinates (2^54 units per degree).
#pragma once

#include <cstdint>

#include "kalmo/base.h"
#include "kalmo/geometry.h"

// Great-circle distance in metres between two points of a 64-bit type holding world
// coordinates; only their first two scalars are read.
KALMO_API double geometryCalculateWGS84Distance(const GeometryObject* p, const GeometryObject* q);

// World units of the angle that an arc of `metres` subtends at the earth's centre, truncated
// toward zero (saturated at the 64-bit range; 0 for a value that is not a number).
KALMO_API std::int64_t geometryConvertDistanceToDegree(double metres);

// Splits a world value into sign (-1, 0, +1), degrees, minutes, seconds and `decimals` digits
// of a second's fraction, every part truncated. Callers pass 0 to 2 decimals; up to 9 are
// exact, more count as 9 and fewer than 0 give no fraction.
KALMO_API void geometryDecimalToTimeFormat(std::int64_t value, int decimals, std::int32_t* sign,
                                           std::int32_t* degrees, std::int32_t* minutes,
                                           std::int32_t* seconds, std::int32_t* fraction);
