// Intersecting, converting, translating and scaling geometry objects, case by case.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "failing_heap.h"
#include "geometry_fixtures.h"

using namespace geometry_test;

namespace {

// World units per degree, used here as a sample value for conversions. Its low 32 bits are zero,
// which the narrowing cases rely on: cut to a screen scalar, degree becomes 0 and -degree - 1
// becomes -1.
constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

using Values = std::vector<std::int64_t>;
// One-letter kinds keep the table rows on one line. They are at namespace scope because most of
// the tables share them, while the letters for types are declared inside each test that needs
// them.
constexpr int P = geometryKindPoint;
constexpr int R = geometryKindRectangle;
constexpr int L = geometryKindLine;
constexpr int S = geometryKindSize;

// One row of the intersection table: a and b are passed in this order, expected is the return
// value, and result lists the scalars that must be written when the call returns 1.
struct IntersectCase {
    const char* name;
    GeometryRecord a;
    GeometryRecord b;
    // The kind is stated per row because it need not be that of the first operand: a rectangle
    // followed by a point gives a point.
    std::optional<int> resultKind; // none: no result object
    int expected;
    Values result;
};

// Bounds are inclusive on both sides. Rectangles that share the edge x = 10 meet in {10, 0, 10,
// 10}, which has no width but still counts as a hit, while a neighbour starting at x = 11 misses.
// Only point with rectangle, in either order, and rectangle with rectangle can meet; a pair with a
// line or a size gives 0 even where the shapes overlap, and so do two equal points.
TEST(GeometryOperations, IntersectTable) {
    const int M = geometryTypeMap;
    const int W = geometryTypeWorld;
    const int C = geometryTypeScreen;
    // Scalars stand as x, y for a point and as low x, low y, high x, high y for a rectangle. The
    // full-width row needs signed comparison: its y range is -1 to 1, and as an unsigned number -1
    // would lie above 0, so the point would be missed.
    const IntersectCase cases[] = {
        {"point inside", make(P, M, {5, 5}), make(R, M, {0, 0, 10, 10}), P, 1, {5, 5}},
        {"point on high edge", make(P, M, {10, 3}), make(R, M, {0, 0, 10, 10}), P, 1, {10, 3}},
        {"point on low corner", make(P, M, {0, 0}), make(R, M, {0, 0, 10, 10}), P, 1, {0, 0}},
        {"point one right", make(P, M, {11, 5}), make(R, M, {0, 0, 10, 10}), std::nullopt, 0, {}},
        {"point one above", make(P, M, {5, -1}), make(R, M, {0, 0, 10, 10}), std::nullopt, 0, {}},
        {"rectangle then point", make(R, M, {0, 0, 10, 10}), make(P, M, {4, 6}), P, 1, {4, 6}},
        {"negative screen point", make(P, C, {-1, -1}), make(R, C, {-5, -5, 5, 5}), P, 1, {-1, -1}},
        {"full-width signed",
         make(P, W, {min64 + 1, 0}),
         make(R, W, {min64, -1, -1, 1}),
         P,
         1,
         {min64 + 1, 0}},
        {"overlapping rectangles",
         make(R, M, {0, 0, 10, 10}),
         make(R, M, {5, 5, 20, 20}),
         R,
         1,
         {5, 5, 10, 10}},
        {"contained rectangle",
         make(R, C, {0, 0, 239, 319}),
         make(R, C, {2, 3, 4, 5}),
         R,
         1,
         {2, 3, 4, 5}},
        {"containing rectangle",
         make(R, C, {2, 3, 4, 5}),
         make(R, C, {0, 0, 239, 319}),
         R,
         1,
         {2, 3, 4, 5}},
        {"shared edge",
         make(R, M, {0, 0, 10, 10}),
         make(R, M, {10, 0, 20, 10}),
         R,
         1,
         {10, 0, 10, 10}},
        {"shared corner",
         make(R, W, {0, 0, 10, 10}),
         make(R, W, {10, 10, 20, 20}),
         R,
         1,
         {10, 10, 10, 10}},
        {"apart in x",
         make(R, M, {0, 0, 10, 10}),
         make(R, M, {11, 0, 20, 10}),
         std::nullopt,
         0,
         {}},
        {"apart in y",
         make(R, M, {0, 0, 10, 10}),
         make(R, M, {0, 11, 10, 20}),
         std::nullopt,
         0,
         {}},
        {"point with point", make(P, M, {1, 1}), make(P, M, {1, 1}), std::nullopt, 0, {}},
        {"point with line", make(P, M, {1, 1}), make(L, M, {0, 0, 2, 2}), std::nullopt, 0, {}},
        {"line with rectangle",
         make(L, M, {0, 0, 2, 2}),
         make(R, M, {0, 0, 2, 2}),
         std::nullopt,
         0,
         {}},
        {"rectangle with line",
         make(R, M, {0, 0, 2, 2}),
         make(L, M, {0, 0, 2, 2}),
         std::nullopt,
         0,
         {}},
        {"line with line", make(L, M, {0, 0, 2, 2}), make(L, M, {0, 0, 2, 2}), std::nullopt, 0, {}},
        {"size with rectangle", make(S, M, {1, 1}), make(R, M, {0, 0, 2, 2}), std::nullopt, 0, {}},
        {"rectangle with size", make(R, M, {0, 0, 2, 2}), make(S, M, {1, 1}), std::nullopt, 0, {}},
        {"different types", make(P, M, {1, 1}), make(R, W, {0, 0, 2, 2}), std::nullopt, 0, {}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A null result asks only whether the operands meet, and the answer must be the same as
        // when a result object is supplied.
        EXPECT_EQ(geometryIntersect(nullptr, &c.a.header, &c.b.header), c.expected);
        if (!c.resultKind) continue;
        // The result must carry the operands' type or the call fails, so its type number is taken
        // from the first operand. Rows with a result kind use the same type on both sides.
        GeometryRecord result =
            make(*c.resultKind, static_cast<int>(c.a.header.type->typeNumber), {});
        EXPECT_EQ(geometryIntersect(&result.header, &c.a.header, &c.b.header), c.expected);
        // Scalars are compared only after a hit, because a miss may leave the result partly
        // written, as IntersectWritesXBoundsEvenWhenYMisses shows.
        if (c.expected == 1) {
            EXPECT_EQ(scalarsOf(&result.header), c.result);
        }
    }
}

// The point (4, 6) lies inside the rectangle, so the zeros come from the result's kind alone.
// Whichever operand comes first, the intersection is a point and a rectangle object cannot receive
// it.
TEST(GeometryOperations, SwappedPairNeedsAPointResult) {
    GeometryRecord rectangle = make(R, geometryTypeMap, {0, 0, 10, 10});
    GeometryRecord point = make(P, geometryTypeMap, {4, 6});
    GeometryRecord wrong = make(R, geometryTypeMap, {});
    EXPECT_EQ(geometryIntersect(&wrong.header, &rectangle.header, &point.header), 0);
    EXPECT_EQ(geometryIntersect(&wrong.header, &point.header, &rectangle.header), 0);
}

// These rectangles share {5, 5, 10, 10}, so only the world type of the result can make the call
// fail. The result is not converted to fit.
TEST(GeometryOperations, IntersectRejectsResultOfAnotherType) {
    GeometryRecord a = make(R, geometryTypeMap, {0, 0, 10, 10});
    GeometryRecord b = make(R, geometryTypeMap, {5, 5, 20, 20});
    GeometryRecord result = make(R, geometryTypeWorld, {});
    EXPECT_EQ(geometryIntersect(&result.header, &a.header, &b.header), 0);
}

// The x axis is handled first and stored at once: low is max(0, 4) = 4 and high is min(10, 30) =
// 10. On the y axis max(0, 20) = 20 exceeds min(10, 30) = 10, so the call returns 0 and the y
// slots keep their -9. A caller must therefore not expect an untouched result after a miss.
TEST(GeometryOperations, IntersectWritesXBoundsEvenWhenYMisses) {
    GeometryRecord a = make(R, geometryTypeMap, {0, 0, 10, 10});
    GeometryRecord b = make(R, geometryTypeMap, {4, 20, 30, 30});
    GeometryRecord result = make(R, geometryTypeMap, {-9, -9, -9, -9});
    EXPECT_EQ(geometryIntersect(&result.header, &a.header, &b.header), 0);
    EXPECT_EQ(scalarsOf(&result.header), (Values{4, -9, 10, -9}));
}

// The result may be the first operand itself. Each bound depends only on the same slot of both
// operands, so overwriting a does no harm: x runs from max(0, 5) = 5 to min(10, 20) = 10 and y
// from max(0, -5) = 0 to min(10, 7) = 7.
TEST(GeometryOperations, IntersectIntoAnOperand) {
    GeometryRecord a = make(R, geometryTypeMap, {0, 0, 10, 10});
    GeometryRecord b = make(R, geometryTypeMap, {5, -5, 20, 7});
    EXPECT_EQ(geometryIntersect(&a.header, &a.header, &b.header), 1);
    EXPECT_EQ(scalarsOf(&a.header), (Values{5, 0, 10, 7}));
}

// The underscore function is called directly with the point first. Here the result must have the
// kind of the first operand, so the rectangle object is refused and the point object receives (1,
// 1).
TEST(GeometryOperations, CanonicalIntersectNeedsResultOfFirstKind) {
    GeometryRecord point = make(P, geometryTypeMap, {1, 1});
    GeometryRecord rectangle = make(R, geometryTypeMap, {0, 0, 2, 2});
    GeometryRecord wrong = make(R, geometryTypeMap, {});
    EXPECT_EQ(_geometryIntersect(&wrong.header, &point.header, &rectangle.header), 0);
    GeometryRecord right = make(P, geometryTypeMap, {});
    EXPECT_EQ(_geometryIntersect(&right.header, &point.header, &rectangle.header), 1);
    EXPECT_EQ(scalarsOf(&right.header), (Values{1, 1}));
}

TEST(GeometryOperations, GenerateRectangleOrdersCorners) {
    // The four pairs name both diagonals of one rectangle, each in both directions. Every axis has
    // to be ordered by itself: for (5, 3) and (2, 9), merely swapping the two points would give
    // {2, 9, 5, 3}, with low y above high y.
    const std::pair<Values, Values> cases[] = {
        {{5, 9}, {2, 3}}, {{2, 3}, {5, 9}}, {{5, 3}, {2, 9}}, {{2, 9}, {5, 3}}};
    for (const auto& [p, q] : cases) {
        // Map scalars are 64 bits wide and screen scalars 32, so both storage widths are covered.
        for (int type : {geometryTypeMap, geometryTypeScreen}) {
            GeometryRecord pp = make(P, type, {p[0], p[1]});
            GeometryRecord qq = make(P, type, {q[0], q[1]});
            GeometryRecord result = make(R, type, {});
            EXPECT_EQ(geometryGenerateRectangle(&result.header, &pp.header, &qq.header), 1);
            EXPECT_EQ(scalarsOf(&result.header), (Values{2, 3, 5, 9}));
        }
    }
}

// The amount copied must follow from kind and type, not from the size of the record. Four 4-byte
// screen scalars fill bytes 0 to 15, and the 99 stands in the 8 bytes right behind them, where a
// copy that is too long would overwrite it.
TEST(GeometryOperations, AssignCopiesScalarsOnly) {
    GeometryRecord source = make(R, geometryTypeScreen, {1, -2, 3, -4});
    GeometryRecord destination = make(R, geometryTypeScreen, {0, 0, 0, 0});
    destination.scalars.wide[2] = 99; // beyond the 16 bytes of a screen rectangle
    EXPECT_EQ(geometryAssign(&destination.header, &source.header), 1);
    EXPECT_EQ(scalarsOf(&destination.header), (Values{1, -2, 3, -4}));
    EXPECT_EQ(destination.scalars.wide[2], 99);
}

struct ConvertSource {
    int type;
    Values values;
};

// Expected result of converting each source into each destination type; nullopt: fails.
TEST(GeometryOperations, ConvertTable) {
    // The order matters: the position of a source is its row in the expected table, and the rows
    // follow the type numbers.
    const ConvertSource sources[] = {
        {geometryTypeMap, {(std::int64_t{1} << 40) + 7, -3}},
        {geometryTypeWorld, {degree, -degree - 1}},
        {geometryTypeScreen, {-1, 2}},
        {geometryTypeFactor, {1, 1}},
    };
    // Conversion carries raw numbers over and never rescales them, so a world degree stays the
    // same number in map units. Narrowing to screen keeps the low 32 bits: (1 << 40) + 7 becomes
    // 7. A factor converts only to a factor, and no other type converts to it.
    const std::optional<Values> expected[4][4] = {
        // destination map        world                         screen            factor
        {Values{(std::int64_t{1} << 40) + 7, -3}, Values{(std::int64_t{1} << 40) + 7, -3},
         Values{7, -3}, std::nullopt},
        {Values{degree, -degree - 1}, Values{degree, -degree - 1}, Values{0, -1}, std::nullopt},
        {Values{-1, 2}, Values{-1, 2}, Values{-1, 2}, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, Values{1, 1}},
    };
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
            GeometryRecord source =
                make(P, sources[from].type, {sources[from].values[0], sources[from].values[1]});
            // The column index doubles as the destination's type number, so the columns must stay
            // in the order of those numbers.
            GeometryRecord destination = make(P, to, {});
            const int ok = geometryConvert(&destination.header, &source.header);
            EXPECT_EQ(ok, expected[from][to] ? 1 : 0);
            // Both conditions are needed: an unexpected success has no expected values to
            // dereference, and an unexpected failure has already been reported above.
            if (ok && expected[from][to]) {
                EXPECT_EQ(scalarsOf(&destination.header), *expected[from][to]);
            }
        }
    }
}

// The extreme 32-bit values and -1 show that widening extends the sign. Since all four values fit
// in 32 bits, the way back loses nothing and the rectangle must equal the one it came from.
TEST(GeometryOperations, ConvertRectangleThroughMapAndRejectsKindMismatch) {
    GeometryRecord screen = make(R, geometryTypeScreen, {min32, -1, 0, max32});
    GeometryRecord world = make(R, geometryTypeWorld, {});
    ASSERT_EQ(geometryConvert(&world.header, &screen.header), 1);
    EXPECT_EQ(scalarsOf(&world.header), (Values{min32, -1, 0, max32}));
    GeometryRecord back = make(R, geometryTypeScreen, {});
    ASSERT_EQ(geometryConvert(&back.header, &world.header), 1);
    EXPECT_EQ(geometryEqual(&back.header, &screen.header), 1);

    // Screen to world has just succeeded for a rectangle, so the differing kind is the only reason
    // left for this failure.
    GeometryRecord point = make(P, geometryTypeWorld, {});
    EXPECT_EQ(geometryConvert(&point.header, &screen.header), 0);
}

// Going from screen to world passes through a temporary map object on the heap, and without memory
// for it the conversion reports 0. Going from screen to map writes straight into the destination
// and has to work even then.
TEST(GeometryOperations, ConvertThroughMapFailsWhenMemoryRunsOut) {
    GeometryRecord screen = make(P, geometryTypeScreen, {-1, 2});
    GeometryRecord world = make(P, geometryTypeWorld, {7, 7});
    GeometryRecord map = make(P, geometryTypeMap, {7, 7});
    // Starting at -1, which neither check accepts, keeps an unset variable from passing for a
    // result.
    int viaMap = -1;
    int direct = -1;
    {
        // Only the two conversions run while allocation fails. The checks wait until this scope
        // has closed, because a failing expectation needs memory for its own message.
        failing_heap::FailingHeap heap(0);
        viaMap = geometryConvert(&world.header, &screen.header);
        direct = geometryConvert(&map.header, &screen.header);
    }
    EXPECT_EQ(viaMap, 0);
    EXPECT_EQ(direct, 1); // needs no temporary
    EXPECT_EQ(scalarsOf(&map.header), (Values{-1, 2}));
}

// The field after gives the scalars expected once the call has returned, also for rows that expect
// 0, where it repeats the original values.
struct TranslateCase {
    const char* name;
    GeometryRecord object;
    GeometryRecord offset;
    int expected;
    Values after;
};

// Only the first two scalars of the offset count, whatever its kind: the rectangle {1, 1, 100,
// 100} moves a point by (1, 1). A rectangle has x added to slots 0 and 2 and y to slots 1 and 3.
// Sums wrap at the width of the type, so max32 + 1 gives min32 on screen. Sizes, lines and offsets
// of another type give 0.
TEST(GeometryOperations, TranslateTable) {
    const int M = geometryTypeMap;
    const int C = geometryTypeScreen;
    const TranslateCase cases[] = {
        {"point", make(P, M, {1, 2}), make(P, M, {10, -20}), 1, {11, -18}},
        {"rectangle", make(R, M, {0, 0, 5, 6}), make(P, M, {3, 4}), 1, {3, 4, 8, 10}},
        {"offset of another kind", make(P, M, {1, 2}), make(R, M, {1, 1, 100, 100}), 1, {2, 3}},
        {"wraps at 64 bits", make(P, M, {max64, min64}), make(P, M, {1, -1}), 1, {min64, max64}},
        {"wraps at 32 bits", make(P, C, {max32, min32}), make(P, C, {1, -1}), 1, {min32, max32}},
        {"size unchanged", make(S, M, {1, 2}), make(P, M, {3, 4}), 0, {1, 2}},
        {"line unchanged", make(L, M, {1, 2, 3, 4}), make(P, M, {3, 4}), 0, {1, 2, 3, 4}},
        {"types differ", make(P, M, {1, 2}), make(P, geometryTypeWorld, {3, 4}), 0, {1, 2}},
    };
    // Each row is copied because the translation changes the object in place and the table is
    // const.
    for (TranslateCase c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometryTranslate(&c.object.header, &c.offset.header), c.expected);
        EXPECT_EQ(scalarsOf(&c.object.header), c.after);
    }
}

// Object and offset are the same record, so each coordinate is added to itself: 3 + 3 = 6 and -4 +
// -4 = -8.
TEST(GeometryOperations, TranslateByItself) {
    GeometryRecord point = make(P, geometryTypeMap, {3, -4});
    EXPECT_EQ(geometryTranslate(&point.header, &point.header), 1);
    EXPECT_EQ(scalarsOf(&point.header), (Values{6, -8}));
}

// The factors fx and fy apply to x and y separately. A positive factor multiplies, a negative one
// divides by its magnitude, and zero clears the coordinate.
struct ScaleCase {
    const char* name;
    GeometryRecord object;
    std::int64_t fx;
    std::int64_t fy;
    int expected;
    Values after;
};

TEST(GeometryOperations, ScalarScaleTable) {
    const int M = geometryTypeMap;
    const int C = geometryTypeScreen;
    // Division truncates toward zero, so 10 and -10 with factor -3 become 3 and -3. Products keep
    // only the bits of the type: 0x40000000 * 4 is 1 << 32, which leaves 0 on screen, and max64 *
    // 2 leaves -2. The factor min64 is special because its magnitude, 1 << 63, does not fit in a
    // signed 64-bit value; min64 divided by it is still -1, and max64 gives 0.
    const ScaleCase cases[] = {
        {"divide screen point", make(P, C, {10, -10}), -3, -3, 1, {3, -3}},
        {"multiply", make(P, M, {10, -10}), 2, 3, 1, {20, -30}},
        {"minus one keeps", make(P, M, {10, -10}), -1, -1, 1, {10, -10}},
        {"zero clears", make(P, M, {10, -10}), 0, 0, 1, {0, 0}},
        {"rectangle x and y", make(R, M, {1, 2, 3, 4}), 100000, -2, 1, {100000, 1, 300000, 2}},
        {"screen keeps low 32 bits", make(P, C, {0x40000000, 1}), 4, 1, 1, {0, 1}},
        {"product wraps at 64 bits", make(P, M, {max64, 1}), 2, 1, 1, {-2, 1}},
        {"most negative factor divides", make(P, M, {min64, max64}), min64, min64, 1, {-1, 0}},
        {"size fails", make(S, M, {10, 10}), 2, 2, 0, {10, 10}},
        {"line fails", make(L, M, {1, 2, 3, 4}), 2, 2, 0, {1, 2, 3, 4}},
    };
    for (ScaleCase c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometryScalarScale(&c.object.header, c.fx, c.fy), c.expected);
        // Checked for failing rows too, since a refused object must keep its scalars.
        EXPECT_EQ(scalarsOf(&c.object.header), c.after);
    }
}

// Each low bound is the smaller of the two and each high bound the larger, so the order of the
// operands makes no difference: x runs from min(0, 5) = 0 to max(10, 20) = 20 and y from min(0,
// -5) = -5 to max(10, 5) = 10.
TEST(GeometryOperations, BoundingBoxCoversBoth) {
    const std::pair<Values, Values> cases[] = {
        {{0, 0, 10, 10}, {5, -5, 20, 5}},
        {{5, -5, 20, 5}, {0, 0, 10, 10}},
    };
    for (const auto& [a, b] : cases) {
        GeometryRecord ra = make(R, geometryTypeWorld, {a[0], a[1], a[2], a[3]});
        GeometryRecord rb = make(R, geometryTypeWorld, {b[0], b[1], b[2], b[3]});
        GeometryRecord result = make(R, geometryTypeWorld, {});
        EXPECT_EQ(geometryCreateBoundingBox(&result.header, &ra.header, &rb.header), 1);
        EXPECT_EQ(scalarsOf(&result.header), (Values{0, -5, 20, 10}));
    }
    // Folding into the second operand, as a loop over many rectangles may.
    GeometryRecord a = make(R, geometryTypeScreen, {-3, 4, 5, 6});
    GeometryRecord b = make(R, geometryTypeScreen, {0, 0, 1, 1});
    // The result overwrites b while b is still an operand. The outcome mixes both inputs: low x
    // -3, high x 5 and high y 6 come from a, and low y 0 comes from b.
    EXPECT_EQ(geometryCreateBoundingBox(&b.header, &a.header, &b.header), 1);
    EXPECT_EQ(scalarsOf(&b.header), (Values{-3, 0, 5, 6}));
}

// Unlike an intersection, a bounding box does not accept a point on either side. Both operands and
// the result must be rectangles of one type.
TEST(GeometryOperations, BoundingBoxRejectsOtherKindsAndTypes) {
    GeometryRecord rectangle = make(R, geometryTypeMap, {0, 0, 1, 1});
    GeometryRecord point = make(P, geometryTypeMap, {5, 5});
    GeometryRecord world = make(R, geometryTypeWorld, {0, 0, 1, 1});
    GeometryRecord result = make(R, geometryTypeMap, {});
    EXPECT_EQ(geometryCreateBoundingBox(&result.header, &point.header, &rectangle.header), 0);
    EXPECT_EQ(geometryCreateBoundingBox(&result.header, &rectangle.header, &point.header), 0);
    EXPECT_EQ(geometryCreateBoundingBox(&result.header, &rectangle.header, &world.header), 0);
    // The operands agree here, so only the type of the result can cause the failure.
    GeometryRecord worldResult = make(R, geometryTypeWorld, {});
    EXPECT_EQ(geometryCreateBoundingBox(&worldResult.header, &rectangle.header, &rectangle.header),
              0);
}

TEST(GeometryOperations, EqualNeedsTypeKindAndEveryScalar) {
    GeometryRecord a = make(R, geometryTypeMap, {1, 2, 3, 4});
    // Each record differs from a in one respect: type, kind, last scalar, first scalar.
    // Differences at both ends catch a comparison that skips a scalar there.
    const GeometryRecord others[] = {
        make(R, geometryTypeWorld, {1, 2, 3, 4}), make(L, geometryTypeMap, {1, 2, 3, 4}),
        make(R, geometryTypeMap, {1, 2, 3, 5}), make(R, geometryTypeMap, {0, 2, 3, 4})};
    // A separate record with the same contents shows that equality goes by value, not by address.
    GeometryRecord same = make(R, geometryTypeMap, {1, 2, 3, 4});
    EXPECT_EQ(geometryEqual(&a.header, &same.header), 1);
    for (const GeometryRecord& other : others)
        EXPECT_EQ(geometryEqual(&a.header, &other.header), 0);
}

TEST(GeometryOperations, ScalarTablesOfEveryType) {
    for (int type = 0; type < 4; ++type) {
        GeometryRecord record = make(P, type, {});
        // An object carries a pointer to the operations of its type, so creating one point per
        // type number is enough to reach all four tables.
        const GeometryScalarOperations* ops = record.header.type;
        EXPECT_EQ(ops->typeNumber, type);
        const int width = type == geometryTypeScreen ? 4 : 8;
        unsigned char base[16] = {};
        EXPECT_EQ(ops->elementAt(base, 3), base + 3 * width);
    }
}

// Expected values are held in 64 bits whatever the type, because results are read back through
// getInt64, which widens screen scalars with their sign.
struct ScalarOpCase {
    int type;
    std::int64_t a;
    std::int64_t b;
    std::int64_t sum;
    std::int64_t product;
    std::int64_t quotient;
    int less;
};

TEST(GeometryOperations, ScalarArithmetic) {
    // Quotients truncate toward zero, so -7 / 2 is -3. Sums wrap at the type's own width: max32 +
    // 1 is min32 for screen. Factors are plain integers here, without any rescaling after a
    // product: (1 << 20) * (1 << 20) is 1 << 40.
    const ScalarOpCase cases[] = {
        {geometryTypeMap, -7, 2, -5, -14, -3, 1},
        {geometryTypeMap, 7, -2, 5, -14, -3, 0},
        {geometryTypeMap, max64, 1, min64, max64, max64, 0},
        {geometryTypeMap, min64, -1, max64, min64, min64, 1}, // the quotient wraps
        {geometryTypeMap, 5, 0, 5, 0, 0, 0},                  // a zero divisor gives 0
        {geometryTypeScreen, max32, 1, min32, max32, max32, 0},
        {geometryTypeScreen, min32, -1, max32, min32, min32, 1},
        {geometryTypeScreen, -1, 1, 0, -1, -1, 1},
        {geometryTypeFactor, 1 << 20, 1 << 20, 2 << 20, std::int64_t{1} << 40, 1, 0},
    };
    for (const ScalarOpCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.a) + ", " +
                     std::to_string(c.b));
        // A rectangle is used just as storage for four scalars of the type: slots 0 and 1 hold the
        // operands, slot 2 receives each result, and slot 3 stays unused.
        GeometryRecord operands = make(R, c.type, {c.a, c.b, 0, 0});
        GeometryObject* object = &operands.header;
        const GeometryScalarOperations* ops = object->type;
        void* a = ops->elementAt(geometryScalars(object), 0);
        void* b = ops->elementAt(geometryScalars(object), 1);
        void* out = ops->elementAt(geometryScalars(object), 2);
        // Every operation writes to the same slot, so each result has to be read before the next
        // operation runs. The operands stay intact throughout.
        ops->add(out, a, b);
        EXPECT_EQ(ops->getInt64(out), c.sum);
        ops->multiply(out, a, b);
        EXPECT_EQ(ops->getInt64(out), c.product);
        ops->divide(out, a, b);
        EXPECT_EQ(ops->getInt64(out), c.quotient);
        EXPECT_EQ(ops->less(a, b), c.less);
        // Comparing a with itself covers the equal case, in which less and lessOrEqual must
        // differ.
        EXPECT_EQ(ops->lessOrEqual(a, a), 1);
        EXPECT_EQ(ops->equal(a, b), c.a == c.b ? 1 : 0);
        ops->assign(out, b);
        EXPECT_EQ(ops->getInt64(out), c.b);
    }
}

struct AssignFromCase {
    int destinationType;
    int sourceType;
    std::int64_t source;
    std::int64_t expected;
};

TEST(GeometryOperations, AssignFromConvertsByWidth) {
    // The source type decides how many bytes are read and the destination type how many are kept.
    // For (5 << 32) - 2 the low 32 bits are those of -2, so a screen scalar becomes -2.
    const AssignFromCase cases[] = {
        {geometryTypeScreen, geometryTypeWorld, degree, 0}, // low 32 bits, not a scaled value
        {geometryTypeScreen, geometryTypeMap, (std::int64_t{5} << 32) - 2, -2},
        {geometryTypeMap, geometryTypeScreen, -2, -2}, // sign extension
        {geometryTypeWorld, geometryTypeFactor, min64, min64},
        {geometryTypeFactor, geometryTypeScreen, min32, min32},
        {geometryTypeMap, 4, 123, 77}, // unknown source type: unchanged
        {geometryTypeScreen, -1, 123, 77},
    };
    for (const AssignFromCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.destinationType) + " from " + std::to_string(c.sourceType));
        // An invalid source type cannot be used to build an object, so the record is made as type
        // 0 and the invalid number goes only to assignFrom.
        GeometryRecord source =
            make(P, c.sourceType >= 0 && c.sourceType < 4 ? c.sourceType : 0, {c.source, 0});
        // The 77 marks the destination, so that an assignment which must do nothing can be told
        // from one that stored something.
        GeometryRecord destination = make(P, c.destinationType, {77, 0});
        destination.header.type->assignFrom(geometryScalars(&destination.header), c.sourceType,
                                            geometryScalars(&source.header));
        EXPECT_EQ(geometryGetScalar(&destination.header, 0), c.expected);
    }
}

} // namespace
