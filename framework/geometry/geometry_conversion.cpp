// Converting objects between scalar types, moving and scaling them.
#include <cstdlib>

#include "allocation.h"
#include "scalar_types.h"

using namespace kalmo::geometry;

namespace {

// Changes the scalars of a geometry object from one type to another, and moves or scales them in
// place. geometryConvert chooses the path: plain assignment between equal types or between map and
// world, scalar by scalar when map is on one side, and otherwise two calls of itself through a
// temporary map object. The count is taken from the source alone, so both objects must be of the
// same kind, which geometryConvert checks first. Functions answer 0 when they refuse.
void convertEach(GeometryObject* destination, const GeometryObject* source) {
    const int count = scalarCount(source->kind);
    const int sourceType = typeNumberOf(source);
    for (int i = 0; i < count; ++i)
        destination->type->assignFrom(scalarAt(destination, i), sourceType, scalarAt(source, i));
}

// Screen and world meet only through the map type.
int convertViaMap(GeometryObject* destination, const GeometryObject* source) {
    const int count = scalarCount(source->kind);
    auto* temporary = static_cast<GeometryObject*>(
        allocate(sizeof(GeometryObject) + static_cast<std::size_t>(count) * 8));
    if (temporary == nullptr) return 0;
    // The temporary needs its kind and type before the first conversion, which reads both from its
    // destination.
    geometryInitObject(temporary, static_cast<int>(source->kind), geometryTypeMap);
    // Each call has map on one side, so neither comes back here. The second is skipped if the
    // first fails.
    const int converted =
        geometryConvert(temporary, source) && geometryConvert(destination, temporary);
    std::free(temporary);
    return converted;
}

// A factor of 0 or more multiplies, wrapping on overflow; a negative one divides by its magnitude.
// With factor -4, -10 becomes -2. The divisor is never zero, since 0 takes the multiplying branch.
std::int64_t scaled(std::int64_t value, std::int64_t factor) {
    if (factor >= 0)
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) *
                                         static_cast<std::uint64_t>(factor));
    // -factor of the most negative factor does not exist as a signed value: divide by its
    // magnitude computed unsigned, so that the result is still the truncated quotient.
    const std::uint64_t divisor = std::uint64_t{0} - static_cast<std::uint64_t>(factor);
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    const std::uint64_t quotient = magnitude / divisor;
    return negative ? static_cast<std::int64_t>(std::uint64_t{0} - quotient)
                    : static_cast<std::int64_t>(quotient);
}

} // namespace

KALMO_API int geometryConvert(GeometryObject* destination, const GeometryObject* source) {
    if (destination->kind != source->kind || scalarCount(source->kind) == 0) return 0;
    const int to = typeNumberOf(destination);
    const int from = typeNumberOf(source);
    if (to == from) return geometryAssign(destination, source);
    if (to == geometryTypeFactor || from == geometryTypeFactor) return 0;
    // Indexed by type number. The factor type is turned away above because the table covers only
    // types 0 to 2.
    const bool wide[] = {true, true, false};
    if (wide[to] && wide[from]) {
        // Map and world hold the same numbers; only their meaning differs.
        return geometryAssign(destination, source);
    }
    if (to == geometryTypeMap || from == geometryTypeMap) {
        convertEach(destination, source);
        return 1;
    }
    return convertViaMap(destination, source);
}

KALMO_API int geometryTranslate(GeometryObject* object, const GeometryObject* offset) {
    if (typeNumberOf(object) != typeNumberOf(offset)) return 0;
    const GeometryScalarOperations* type = object->type;
    const void* dx = scalarAt(offset, 0);
    const void* dy = scalarAt(offset, 1);
    // The offset is copied first because it may be the object itself. Moving the rectangle 1, 2,
    // 5, 6 by itself gives 2, 4, 6, 8; without the copy, the third scalar would have 2 added
    // instead of 1.
    unsigned char delta[2][8];
    type->assign(delta[0], dx);
    type->assign(delta[1], dy);
    if (object->kind == geometryKindPoint) {
        type->add(scalarAt(object, 0), scalarAt(object, 0), delta[0]);
        type->add(scalarAt(object, 1), scalarAt(object, 1), delta[1]);
        return 1;
    }
    if (object->kind == geometryKindRectangle) {
        // Even scalars are x and odd ones y, so both corners move by the same offset.
        for (int i = 0; i < 4; ++i)
            type->add(scalarAt(object, i), scalarAt(object, i), delta[i % 2]);
        return 1;
    }
    return 0;
}

KALMO_API int geometryScalarScale(GeometryObject* object, std::int64_t xFactor,
                                  std::int64_t yFactor) {
    int count;
    if (object->kind == geometryKindPoint) count = 2;
    else if (object->kind == geometryKindRectangle) count = 4;
    else return 0;
    const GeometryScalarOperations* type = object->type;
    for (int i = 0; i < count; ++i) {
        void* slot = scalarAt(object, i);
        type->setInt64(slot, scaled(type->getInt64(slot), i % 2 == 0 ? xFactor : yFactor));
    }
    return 1;
}
