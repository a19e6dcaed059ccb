// The four scalar types and the shape of objects, shared by the geometry sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kalmo/geometry.h"

namespace kalmo::geometry {

// The operations table of a type number 0..3, or null for any other number.
const GeometryScalarOperations* scalarOperations(int typeNumber);

// Scalars of a kind (2, 2, 4, 4), 0 for an unknown kind.
inline int scalarCount(std::uint32_t kind) {
    return kind == geometryKindSize || kind == geometryKindPoint       ? 2
           : kind == geometryKindLine || kind == geometryKindRectangle ? 4
                                                                       : 0;
}

// Bytes per scalar of a type number (8, 8, 4, 8), 0 for an unknown type.
inline int scalarWidth(int typeNumber) {
    return typeNumber == geometryTypeScreen                                    ? 4
           : typeNumber >= geometryTypeMap && typeNumber <= geometryTypeFactor ? 8
                                                                               : 0;
}

inline int typeNumberOf(const GeometryObject* object) {
    return static_cast<int>(object->type->typeNumber);
}

inline void* scalarAt(GeometryObject* object, int index) {
    return object->type->elementAt(geometryScalars(object), index);
}
inline const void* scalarAt(const GeometryObject* object, int index) {
    return object->type->elementAt(geometryScalars(object), index);
}

} // namespace kalmo::geometry
