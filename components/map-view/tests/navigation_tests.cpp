// Scale steps, zoom about the centre, refused zooms, moving, zoom to a rectangle, mapping.
#include <gtest/gtest.h>

#include "kalmo/geometry.h"
#include "navigation.h"

namespace {

using namespace tavlo;

constexpr std::int64_t D = 42800; // world units per pixel at 1:1, about a 96 dpi screen
// The corners are inclusive: 800 x 600 pixels, with the centre at (400, 300).
const ScreenRect view{0, 0, 799, 599};

struct StepCase {
    std::int64_t from;
    int direction;
    int base;
    std::int64_t to;
};

class MapViewScaleStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(MapViewScaleStep, keepsOneOrTwoLeadingDigits) {
    const StepCase& c = GetParam();
    EXPECT_EQ(scaleStep(c.from, c.direction, c.base), c.to);
}

// The base sets how many leading digits count: from 25000 a step up gives 30000 with base 10 and
// 26000 with base 100. Stepping down from a power of ten moves to the next smaller unit, so 10000
// becomes 9000 with base 10 and not zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewScaleStep,
    ::testing::Values(StepCase{25000, +1, 10, 30000}, StepCase{25000, -1, 10, 10000},
                      StepCase{10000, -1, 10, 9000}, StepCase{9000, +1, 10, 10000},
                      StepCase{1000, -1, 10, 900}, StepCase{25000, +1, 100, 26000},
                      StepCase{10000, -1, 100, 9000}, StepCase{9000, -1, 100, 8900},
                      StepCase{99, +1, 100, 100}, StepCase{5, -1, 10, 4}, StepCase{1, -1, 10, 9},
                      StepCase{800000000, +1, 10, 900000000}));

// The origin counts display pixels at the current zoom, so it is added to the centre pixel before
// multiplying. The same origin means another world position once the zoom changes.
std::int64_t worldUnderCentreX(const ViewFrame& f) {
    std::int64_t cx = 0, cy = 0;
    viewCentre(view, &cx, &cy);
    return (f.originX + cx) * f.zoom;
}
std::int64_t worldUnderCentreY(const ViewFrame& f) {
    std::int64_t cx = 0, cy = 0;
    viewCentre(view, &cx, &cy);
    return (f.originY + cy) * f.zoom;
}

TEST(MapViewZoom, keepsTheWorldPointUnderTheCentre) {
    // The limits are scales, that is multiples of D, whereas the frame's zoom is in world units
    // per pixel; hence 50000 * D is checked against 1000 to 800000000.
    const ScaleLimits limits{D, 1000, 800000000};
    ViewFrame f{123456, -65432, 200000 * D};
    const std::int64_t wx = worldUnderCentreX(f), wy = worldUnderCentreY(f);
    ASSERT_TRUE(setZoomKeepingCentre(f, 50000 * D, limits, view));
    EXPECT_EQ(f.zoom, 50000 * D);
    // The origin is a whole number of pixels, so the point can shift, but by less than one pixel
    // at the new zoom.
    EXPECT_LT(std::llabs(worldUnderCentreX(f) - wx), f.zoom);
    EXPECT_LT(std::llabs(worldUnderCentreY(f) - wy), f.zoom);
}

TEST(MapViewZoom, keepsTheWorldPointUnderAGivenPixel) {
    const ScaleLimits limits{D, 1000, 800000000};
    // A corner and two pixels near the edges, where an error in the anchor shows more than at the
    // centre.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{13, 577}, std::pair{799, 1}}) {
        ViewFrame f{123456, -65432, 200000 * D};
        std::int64_t wx = 0, wy = 0, after = 0, afterY = 0;
        ASSERT_TRUE(worldOfDisplay(f, x, y, &wx, &wy));
        ASSERT_TRUE(setZoomKeepingPoint(f, 90000 * D, limits, x, y));
        ASSERT_TRUE(worldOfDisplay(f, x, y, &after, &afterY));
        EXPECT_LE(std::llabs(after - wx), f.zoom) << x << "," << y;
        EXPECT_LE(std::llabs(afterY - wy), f.zoom) << x << "," << y;
    }
}

struct RefusedCase {
    std::int64_t scale;
    std::int64_t min;
    std::int64_t max;
};

class MapViewRefusedZoom : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MapViewRefusedZoom, keepsZoomAndCentre) {
    const RefusedCase& c = GetParam();
    const ScaleLimits limits{D, c.min, c.max};
    ViewFrame f{1000, 2000, 1000 * D};
    EXPECT_FALSE(setZoomKeepingCentre(f, c.scale * D, limits, view));
    EXPECT_EQ(f.zoom, 1000 * D);
    EXPECT_EQ(f.originX, 1000);
    EXPECT_EQ(f.originY, 2000);
}

// With both limits zero a scale of 5000 is refused, not treated as unlimited. A scale of 0 is
// refused even though it equals the lower limit in that row.
INSTANTIATE_TEST_SUITE_P(Table, MapViewRefusedZoom,
                         ::testing::Values(RefusedCase{900, 1000, 500000},    // below
                                           RefusedCase{500001, 1000, 500000}, // above
                                           RefusedCase{5000, 0, 0},           // no limits
                                           RefusedCase{0, 0, 500000}));       // no zoom at all

TEST(MapViewZoom, acceptsBothBounds) {
    const ScaleLimits limits{D, 1000, 500000};
    ViewFrame f{0, 0, 2000 * D};
    EXPECT_TRUE(setZoom(f, 1000 * D, limits));
    EXPECT_TRUE(setZoom(f, 500000 * D, limits));
    EXPECT_FALSE(setZoom(f, 500001 * D, limits));
    // The refused call leaves the zoom from the last accepted one.
    EXPECT_EQ(f.zoom, 500000 * D);
}

TEST(MapViewMove, wrapsLongitudeAndStopsLatitude) {
    ViewFrame f{0, 0, 100000 * D};
    // Pixels from the world's centre to 180 degrees and to 90 degrees at this zoom; the origin is
    // kept within these bounds.
    const std::int64_t xm = geometryWorldLongitudeLimit / f.zoom;
    const std::int64_t ym = geometryWorldLatitudeLimit / f.zoom;

    // The move reaches -xm - 5, and adding a full turn of 2 * xm gives xm - 5. The opposite
    // direction below mirrors this.
    f.originX = -xm + 5; // scrolling left past -180 continues from +180
    moveBy(f, -10, 0);
    EXPECT_EQ(f.originX, -xm - 5 + 2 * xm);

    f.originX = xm - 5;
    moveBy(f, 10, 0);
    EXPECT_EQ(f.originX, xm + 5 - 2 * xm);

    // Latitude has no turn to add: -ym + 3 - 10 lies past the limit and is set to -ym.
    f.originY = -ym + 3; // scrolling up past 90 north stops there
    moveBy(f, 0, -10);
    EXPECT_EQ(f.originY, -ym);
    f.originY = ym - 3;
    moveBy(f, 0, 10);
    EXPECT_EQ(f.originY, ym);

    f.originX = 7;
    f.originY = 9;
    moveBy(f, 10, -20);
    EXPECT_EQ(f.originX, 17);
    EXPECT_EQ(f.originY, -11);
}

struct WrappedCase {
    std::int64_t originX, originY; // pixels at a zoom of one degree per pixel
    double longitude, latitude;    // world degrees (south positive) under pixel (0, 0)
};

class MapViewWrappedWorld : public ::testing::TestWithParam<WrappedCase> {};

TEST_P(MapViewWrappedWorld, bringsLongitudeIntoOneTurnAndStopsLatitude) {
    const WrappedCase& c = GetParam();
    const ViewFrame f{c.originX, c.originY, geometryWorldUnitsPerDegree};
    std::int64_t wx = 0, wy = 0;
    wrappedWorldOfDisplay(f, 0, 0, &wx, &wy);
    EXPECT_EQ(wx, static_cast<std::int64_t>(c.longitude * geometryWorldUnitsPerDegree));
    EXPECT_EQ(wy, static_cast<std::int64_t>(c.latitude * geometryWorldUnitsPerDegree));
}

// At one degree per pixel the origin reads directly as degrees. Longitude ends in the range from
// -180 up to but not including 180: -227 + 360 gives 133, and 180 becomes -180. Several turns are
// removed at once, as 900 - 3 * 360 is -180. Latitude is cut at 90 either way.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewWrappedWorld,
    ::testing::Values(WrappedCase{-227, 0, 133, 0}, WrappedCase{227, 0, -133, 0},
                      WrappedCase{180, 0, -180, 0}, WrappedCase{-180, 0, -180, 0},
                      WrappedCase{179, -108, 179, -90}, WrappedCase{900, 108, -180, 90},
                      WrappedCase{-725, 45, -5, 45}));

TEST(MapViewWrap, periodIsTheMoveWrap) {
    ViewFrame f{0, 0, 100000 * D};
    const std::int64_t period = wrapPeriod(f);
    ASSERT_GT(period, 0);
    // One pixel short of the limit, so a move by 2 crosses it by one and must come back shifted by
    // exactly the period.
    f.originX = geometryWorldLongitudeLimit / f.zoom - 1;
    const std::int64_t before = f.originX;
    moveBy(f, 2, 0);
    EXPECT_EQ(f.originX, before + 2 - period);
    EXPECT_EQ(wrapPeriod(ViewFrame{0, 0, 0}), 0);
}

TEST(MapViewZoomToRectangle, centresTheRectangleInTheView) {
    const ScaleLimits limits{1000, 1, 1000000000};
    ViewFrame f{0, 0, 5000};
    // 8e6 x 3e6 world units into 800 x 600 pixels: the width decides, 10000 units per pixel.
    const WorldRect r{1000000000, 2000000000, 1000000000 + 8000000 - 1, 2000000000 + 3000000 - 1};
    // The width needs 8000000 / 800 = 10000 units per pixel and the height only 3000000 / 600 =
    // 5000; the larger zoom fits both. The rectangle is then 300 pixels high, leaving 150 rows
    // above it and ending at row 449. The corners are inclusive, hence the - 1 in its definition.
    ASSERT_TRUE(zoomToRectangle(f, r, limits, view));
    EXPECT_EQ(f.zoom, 10000);
    std::int64_t x = 0, y = 0;
    ASSERT_TRUE(displayOfWorld(f, r.x0, r.y0, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 150);
    ASSERT_TRUE(displayOfWorld(f, r.x1, r.y1, &x, &y));
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 449);
}

TEST(MapViewZoomToRectangle, refusedZoomChangesNothing) {
    const ScaleLimits limits{D, 1000, 2000};
    ViewFrame f{11, 22, 1500 * D};
    // Fitting this rectangle takes a scale of 100000, far above the limit of 2000. The origin must
    // stay as well, or the view would jump without zooming.
    const WorldRect r{0, 0, 800 * 100000 * D, 600 * 100000 * D};
    EXPECT_FALSE(zoomToRectangle(f, r, limits, view));
    EXPECT_EQ(f.zoom, 1500 * D);
    EXPECT_EQ(f.originX, 11);
    EXPECT_EQ(f.originY, 22);
}

TEST(MapViewCentreOn, putsThePointUnderTheCentrePixel) {
    ViewFrame f{0, 0, 1000};
    // At 1000 units per pixel the point is pixel (5000, -3000) of the world, so the origin becomes
    // (4600, -3300).
    ASSERT_TRUE(centreOn(f, 5000000, -3000000, view));
    std::int64_t x = 0, y = 0;
    ASSERT_TRUE(displayOfWorld(f, 5000000, -3000000, &x, &y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // With a zoom of zero no world position maps to a pixel, so the call reports failure.
    ViewFrame none{0, 0, 0};
    EXPECT_FALSE(centreOn(none, 1, 1, view));
}

TEST(MapViewMapping, worldAndDisplayAreInverseAtPixelResolution) {
    const ViewFrame f{-250, 40, 1 << 20};
    std::int64_t wx = 0, wy = 0, x = 0, y = 0;
    ASSERT_TRUE(worldOfDisplay(f, 13, 17, &wx, &wy));
    EXPECT_EQ(wx, (13 - 250) * std::int64_t{1 << 20});
    // The way back divides by the zoom and takes off the origin: -237 + 250 gives 13 again.
    ASSERT_TRUE(displayOfWorld(f, wx, wy, &x, &y));
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 17);
    // An origin far outside the world does not overflow silently.
    const ViewFrame far{INT64_MAX / 2, 0, 1 << 20};
    EXPECT_FALSE(worldOfDisplay(far, 0, 0, &wx, &wy));
}

} // namespace
