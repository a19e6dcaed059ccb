// Copying, intersecting, spanning, bounding and comparing geometry objects, all through the
// scalar operations of the objects' own type.
#include <cstring>

#include "scalar_types.h"

using namespace kalmo::geometry;

namespace {

// Combines geometry objects scalar by scalar: the operations table an object points to does the
// comparing and copying, so one body serves both 4-byte and 8-byte scalars. A rectangle keeps its
// low corner in scalars 0 and 1 and its high corner in 2 and 3, so scalar axis + 2 is the high
// bound of that axis. Intersection orders its operands by kind before the pairwise code runs,
// while the bounding box starts as a copy of one rectangle and is widened by the other.
bool sameType(const GeometryObject* a, const GeometryObject* b) {
    return typeNumberOf(a) == typeNumberOf(b);
}

// Overlap of [a0, a1] and [b0, b1]; on overlap a given result interval receives the larger low
// bound and the smaller high bound.
bool overlapAxis(const GeometryScalarOperations* type, const void* a0, const void* a1,
                 const void* b0, const void* b1, void* r0, void* r1) {
    // Bounds are inclusive, and each interval is expected to have its low bound first. [0, 10] and
    // [10, 12] meet in [10, 10] because b0 = 10 <= a1 = 10; [0, 10] and [11, 30] fail both halves
    // of the test.
    const bool meet = (type->lessOrEqual(a0, b0) && type->lessOrEqual(b0, a1)) ||
                      (type->lessOrEqual(b0, a0) && type->lessOrEqual(a0, b1));
    if (!meet) return false;
    // The caller passes either two addresses or two nulls, so testing r0 covers r1 as well.
    if (r0 != nullptr) {
        // Both bounds are read before either is written: the result may be an operand.
        const bool lowFromB = type->lessOrEqual(a0, b0);
        const bool highFromA = type->lessOrEqual(a1, b1);
        // Eight bytes hold the widest scalar, and assign copies raw bytes, so these buffers need
        // no particular alignment.
        unsigned char low[8];
        unsigned char high[8];
        type->assign(low, lowFromB ? b0 : a0);
        type->assign(high, highFromA ? a1 : b1);
        type->assign(r0, low);
        type->assign(r1, high);
    }
    return true;
}

} // namespace

// The byte count comes from the source alone: a rectangle of 8-byte scalars moves 4 * 8 = 32
// bytes. The destination must have that much room, and its own kind and type stay as they are.
// Copying an object onto itself works because memmove allows overlap.
KALMO_API int geometryAssign(GeometryObject* destination, const GeometryObject* source) {
    const int bytes = scalarCount(source->kind) * scalarWidth(typeNumberOf(source));
    std::memmove(geometryScalars(destination), geometryScalars(source),
                 static_cast<std::size_t>(bytes));
    return 1;
}

// Expects the operand with the lower kind number first, as geometryIntersect arranges. A null
// result asks only whether the operands meet; otherwise the result must already have the kind and
// type of the first operand, because only scalars are written.
KALMO_API int _geometryIntersect(GeometryObject* result, const GeometryObject* first,
                                 const GeometryObject* second) {
    if (result != nullptr && result->kind != first->kind) return 0;
    // Operands of different widths would be read past their storage.
    if (!sameType(first, second) || (result != nullptr && !sameType(result, first))) return 0;
    const GeometryScalarOperations* type = first->type;
    if (first->kind == geometryKindPoint && second->kind == geometryKindRectangle) {
        const void* x = scalarAt(first, 0);
        const void* y = scalarAt(first, 1);
        const bool inside = type->lessOrEqual(scalarAt(second, 0), x) &&
                            type->lessOrEqual(x, scalarAt(second, 2)) &&
                            type->lessOrEqual(scalarAt(second, 1), y) &&
                            type->lessOrEqual(y, scalarAt(second, 3));
        if (!inside) return 0;
        if (result != nullptr) {
            type->assign(scalarAt(result, 0), x);
            type->assign(scalarAt(result, 1), y);
        }
        return 1;
    }
    if (first->kind == geometryKindRectangle && second->kind == geometryKindRectangle) {
        void* r[4] = {nullptr, nullptr, nullptr, nullptr};
        if (result != nullptr)
            for (int i = 0; i < 4; ++i) r[i] = scalarAt(result, i);
        // Each axis writes just its own two result scalars, so a result that is also an operand
        // still offers the second axis its original bounds. (0,0,10,10) with (8,8,30,30) gives
        // (8,8,10,10).
        for (int axis = 0; axis < 2; ++axis) {
            if (!overlapAxis(type, scalarAt(first, axis), scalarAt(first, axis + 2),
                             scalarAt(second, axis), scalarAt(second, axis + 2), r[axis],
                             r[axis + 2]))
                return 0;
        }
        return 1;
    }
    // Pairs other than point with rectangle and rectangle with rectangle answer 0, the same as
    // operands that do not meet.
    return 0;
}

KALMO_API int geometryIntersect(GeometryObject* result, const GeometryObject* a,
                                const GeometryObject* b) {
    // A size has no position to intersect, and an unknown kind has no scalars.
    if (a->kind == geometryKindSize || scalarCount(a->kind) == 0) return 0;
    if (b->kind == geometryKindSize || scalarCount(b->kind) == 0) return 0;
    if (!sameType(a, b) || (result != nullptr && !sameType(result, a))) return 0;
    // Swapping leaves a single order to handle: a rectangle and a point arrive as point and
    // rectangle, and the result then has to be a point.
    if (a->kind > b->kind) return _geometryIntersect(result, b, a);
    return _geometryIntersect(result, a, b);
}

// Sorts each axis by itself, so p and q can be any two opposite corners: (5,1) and (2,7) give
// (2,1,5,7). Just the first two scalars of p and q are read, and the result needs room for four.
KALMO_API int geometryGenerateRectangle(GeometryObject* result, const GeometryObject* p,
                                        const GeometryObject* q) {
    const GeometryScalarOperations* type = result->type;
    // The corners are read through the result's type and copied before any is written, so a
    // corner may be the result itself.
    unsigned char corner[4][8];
    for (int axis = 0; axis < 2; ++axis) {
        const void* pv = type->elementAt(geometryScalars(p), axis);
        const void* qv = type->elementAt(geometryScalars(q), axis);
        const bool swap = type->less(qv, pv);
        type->assign(corner[axis], swap ? qv : pv);
        type->assign(corner[axis + 2], swap ? pv : qv);
    }
    for (int i = 0; i < 4; ++i) type->assign(scalarAt(result, i), corner[i]);
    return 1;
}

KALMO_API int geometryCreateBoundingBox(GeometryObject* result, const GeometryObject* a,
                                        const GeometryObject* b) {
    if (!sameType(result, a) || !sameType(a, b)) return 0;
    if (a->kind != geometryKindRectangle || b->kind != geometryKindRectangle) return 0;
    const GeometryScalarOperations* type = result->type;
    // b is read in full first: it may be the result.
    unsigned char bounds[4][8];
    for (int i = 0; i < 4; ++i) type->assign(bounds[i], scalarAt(b, i));
    geometryAssign(result, a);
    for (int low = 0; low < 2; ++low) {
        // Lows move down and highs move up. With a = (0,0,10,10) and b = (5,-3,20,8), x keeps low
        // 0 and takes high 20, y takes low -3 and keeps high 10, giving (0,-3,20,10).
        if (!type->lessOrEqual(scalarAt(result, low), bounds[low]))
            type->assign(scalarAt(result, low), bounds[low]);
        if (type->lessOrEqual(scalarAt(result, low + 2), bounds[low + 2]))
            type->assign(scalarAt(result, low + 2), bounds[low + 2]);
    }
    return 1;
}

// Type and kind have to match before numbers are compared, so a size and a point holding the same
// two numbers are unequal.
KALMO_API int geometryEqual(const GeometryObject* a, const GeometryObject* b) {
    if (!sameType(a, b) || a->kind != b->kind) return 0;
    const int count = scalarCount(a->kind);
    for (int i = 0; i < count; ++i)
        if (!a->type->equal(scalarAt(a, i), scalarAt(b, i))) return 0;
    return 1;
}
