// Screen rectangles and points for the tests of the interactions that work on screen areas.
#pragma once

#include "kalmo/geometry.h"

namespace kalmo_test_support {

inline GeometryRecord screenRectangle(int x0, int y0, int x1, int y1) {
    GeometryRecord record{};
    geometryInitObject(&record.header, geometryKindRectangle, geometryTypeScreen);
    const int values[] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) geometrySetScalar(&record.header, i, values[i]);
    return record;
}

inline GeometryPointRecord screenPoint(int x, int y) {
    GeometryPointRecord record{};
    geometryInitObject(&record.header, geometryKindPoint, geometryTypeScreen);
    geometrySetScalar(&record.header, 0, x);
    geometrySetScalar(&record.header, 1, y);
    return record;
}

} // namespace kalmo_test_support
