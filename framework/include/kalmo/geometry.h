// Geometry objects: sizes, points, lines and rectangles in one of four scalar types, their
// one-line text form, and the operations every component applies to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kalmo/base.h"

enum GeometryKind : int {
    geometryKindSize = 0,      // width, height
    geometryKindPoint = 1,     // x, y
    geometryKindLine = 2,      // x0, y0, x1, y1
    geometryKindRectangle = 3, // x0, y0, x1, y1: low corner, then high corner (inclusive)
};

enum GeometryScalarTypeNumber : int {
    geometryTypeMap = 0,    // signed 64-bit: map pixels, and the map view's intermediate values
    geometryTypeWorld = 1,  // signed 64-bit: 2^54 units per degree, x east, y SOUTH
    geometryTypeScreen = 2, // signed 32-bit: display pixels, x right, y down
    geometryTypeFactor = 3, // signed 64-bit: ratios
};

// One degree in world units, and the bounds of valid world positions.
inline constexpr std::int64_t geometryWorldUnitsPerDegree = std::int64_t{1} << 54;
inline constexpr std::int64_t geometryWorldLongitudeLimit = 180 * geometryWorldUnitsPerDegree;
inline constexpr std::int64_t geometryWorldLatitudeLimit = 90 * geometryWorldUnitsPerDegree;

// The operations of one scalar type. Scalars are passed by address; addresses need not be
// aligned. One table per type, fixed for the life of the process.
struct GeometryScalarOperations {
    KalmoWord typeNumber; // 0..3
    int (*equal)(const void* a, const void* b);
    int (*less)(const void* a, const void* b);
    int (*lessOrEqual)(const void* a, const void* b);
    void* (*elementAt)(const void* first, int index);
    void (*assign)(void* destination, const void* source);
    // 64-bit destinations copy 64-bit sources and sign-extend screen ones; a screen
    // destination keeps the low 32 bits of any source; an unknown source type changes nothing.
    void (*assignFrom)(void* destination, int sourceType, const void* source);
    void (*add)(void* destination, const void* a, const void* b);      // wraps at the width
    void (*multiply)(void* destination, const void* a, const void* b); // low bits of the product
    // Truncates toward zero. A zero divisor gives 0 and the most negative value divided by -1
    // wraps to itself, so no division can stop the process.
    void (*divide)(void* destination, const void* a, const void* b);
    void (*setInt64)(void* destination, std::int64_t value); // screen keeps the low 32 bits
    std::int64_t (*getInt64)(const void* source);            // screen sign-extends
};

// The header of every geometry object; its scalars follow it without a gap, each of the
// type's width (8 bytes, 4 for the screen type), as many as the kind has (2, 2, 4, 4).
struct GeometryObject {
    std::uint32_t kind;
    const GeometryScalarOperations* type;
};

// Storage that holds any kind of any type. Screen scalars are 32-bit and packed, so a screen
// rectangle lives in screen[0..3], a world one in wide[0..3].
struct GeometryRecord {
    GeometryObject header;
    union {
        std::int64_t wide[4];
        std::int32_t screen[4];
    } scalars;
};

// Storage with room for a point or a size of any type.
struct GeometryPointRecord {
    GeometryObject header;
    union {
        std::int64_t wide[2];
        std::int32_t screen[2];
    } scalars;
};

static_assert(offsetof(GeometryRecord, scalars) == sizeof(GeometryObject));
static_assert(offsetof(GeometryPointRecord, scalars) == sizeof(GeometryObject));

// Address of an object's first scalar.
inline void* geometryScalars(GeometryObject* object) {
    return reinterpret_cast<unsigned char*>(object) + sizeof(GeometryObject);
}
inline const void* geometryScalars(const GeometryObject* object) {
    return reinterpret_cast<const unsigned char*>(object) + sizeof(GeometryObject);
}

// The index-th scalar of an initialised object, read or written as a signed 64-bit value
// through its type (screen scalars sign-extend on reading and keep their low 32 bits on writing).
inline std::int64_t geometryGetScalar(const GeometryObject* object, int index) {
    return object->type->getInt64(object->type->elementAt(geometryScalars(object), index));
}
inline void geometrySetScalar(GeometryObject* object, int index, std::int64_t value) {
    object->type->setInt64(object->type->elementAt(geometryScalars(object), index), value);
}

// Writes the kind and the type's operations table; the scalars are left as they are.
// A kind or type number outside 0..3 leaves the object untouched.
KALMO_API void geometryInitObject(GeometryObject* object, int kind, int scalarType);

// Decimal text of a 1, 2, 4 or 8-byte signed value; the empty text for any other width.
// Null when memory runs out. The caller releases the text with free().
KALMO_API char* geometryEncodeScalar(int width, const void* value);

// Widths 1, 2, 4: the text's leading integer as atoi reads it, truncated to the width.
// Width 8: the leading integer; when there is none the value is left unchanged.
// Any other width stores nothing.
KALMO_API void geometryDecodeScalar(int width, const char* text, void* value);

// "kind/type(s0,s1,...)", e.g. "3/2(0,0,239,319)"; null when memory runs out.
// The caller releases the text with free().
KALMO_API char* geometryEncodeObject(const GeometryObject* object);

// A new object (header plus scalars, released with free()) from its text form, or null when
// the text is malformed or memory runs out.
KALMO_API GeometryObject* geometryDecodeObject(const char* text);

// Operations: 1 for success, 0 for failure (unsupported kinds or types, or memory exhausted
// in a conversion); the caller supplies initialised result objects.
KALMO_API int geometryAssign(GeometryObject* destination, const GeometryObject* source);
KALMO_API int geometryIntersect(GeometryObject* result, const GeometryObject* a,
                                const GeometryObject* b);
// As geometryIntersect, with the operands already in canonical order (smaller kind first).
KALMO_API int _geometryIntersect(GeometryObject* result, const GeometryObject* first,
                                 const GeometryObject* second);
KALMO_API int geometryGenerateRectangle(GeometryObject* result, const GeometryObject* p,
                                        const GeometryObject* q);
KALMO_API int geometryConvert(GeometryObject* destination, const GeometryObject* source);
KALMO_API int geometryTranslate(GeometryObject* object, const GeometryObject* offset);
// A factor f >= 0 multiplies, f < 0 divides by -f (truncating): pass -z to divide by a zoom z.
KALMO_API int geometryScalarScale(GeometryObject* object, std::int64_t xFactor,
                                  std::int64_t yFactor);
KALMO_API int geometryCreateBoundingBox(GeometryObject* result, const GeometryObject* a,
                                        const GeometryObject* b);
KALMO_API int geometryEqual(const GeometryObject* a, const GeometryObject* b);
