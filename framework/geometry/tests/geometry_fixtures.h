// Small builders for the geometry tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "kalmo/geometry.h"

namespace geometry_test {

// The ends of the ranges the scalar widths hold.
inline constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
// The 32-bit limits are held as 64-bit values, so a test can step past them, as in max32 + 1,
// without overflow.
inline constexpr std::int64_t min32 = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t max32 = std::numeric_limits<std::int32_t>::max();

// Initialising comes first because setting a scalar depends on the object's type. Pass no more
// values than the kind has scalars; those left out stay 0 from the cleared record.
inline GeometryRecord make(int kind, int type, std::initializer_list<std::int64_t> values) {
    GeometryRecord record{};
    geometryInitObject(&record.header, kind, type);
    int i = 0;
    for (std::int64_t v : values) geometrySetScalar(&record.header, i++, v);
    return record;
}

// Meant for known kinds: anything other than a size or point counts as 4.
inline int countOf(int kind) {
    return kind == geometryKindSize || kind == geometryKindPoint ? 2 : 4;
}

inline std::vector<std::int64_t> scalarsOf(const GeometryObject* object) {
    std::vector<std::int64_t> values;
    for (int i = 0; i < countOf(static_cast<int>(object->kind)); ++i)
        values.push_back(geometryGetScalar(object, i));
    return values;
}

// The text a malloc-returning call gave, released.
inline std::string take(char* text) {
    // The marker keeps a null return distinguishable from an empty text.
    std::string copy = text != nullptr ? text : "<null>";
    std::free(text);
    return copy;
}

} // namespace geometry_test
