// The map transformation: world units per picture pixel and the picture's world area, from
// the first two calibration samples, or from the fitted model of three or more samples or of a
// projected map.
#include <cmath>
#include <limits>

#include "database_operations.h"
#include "georef/sample_list.h"

namespace database {
namespace {

// Sets a picture's scale factors and its world rectangle. initialiseTransformation gives a new
// picture the plain scale below, and calculateTransformation replaces it once there are
// calibration samples, either by a straight line through two of them or through the fitted model.
// It returns kalmoInvalid before writing to the picture, so a failed calculation leaves the
// earlier transformation in place. The two-sample path uses 64-bit integers that wrap on overflow,
// while the fitted path uses doubles and checks their range before rounding.
constexpr std::int64_t initialScale = 100000;

// Rounds toward zero, so -7 / 2 gives -3. The two cases the processor can't divide are answered
// first: a zero divisor gives 0, and the most negative value over -1 gives itself, as wrapping
// would.
std::int64_t truncatingDivide(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    if (a == std::numeric_limits<std::int64_t>::min() && b == -1) return a;
    return a / b;
}

// Never negative: the most negative value has no positive counterpart.
std::int64_t magnitude(std::int64_t value) {
    if (value == std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::max();
    return value < 0 ? -value : value;
}

std::int64_t scalar(const GeometryPointRecord& point, int index) {
    return geometryGetScalar(&point.header, index);
}

} // namespace

// Signed overflow is undefined in C++, so the sum is formed unsigned, where it wraps: the largest
// value plus 1 becomes the most negative. The two functions below do the same.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrappingSubtract(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

std::int64_t wrappingMultiply(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

void initialiseTransformation(Image* picture) {
    geometrySetScalar(&picture->scaleFactor.header, 0, initialScale);
    geometrySetScalar(&picture->scaleFactor.header, 1, initialScale);
    const std::int64_t width = geometryGetScalar(&picture->size.header, 0);
    const std::int64_t height = geometryGetScalar(&picture->size.header, 1);
    GeometryObject* rectangle = &picture->pictureRectangle.header;
    geometrySetScalar(rectangle, 0, 0);
    geometrySetScalar(rectangle, 1, 0);
    // The far corner is the last pixel, not the picture's edge: 640 by 480 gives 639 and 479,
    // scaled to 63900000 and 47900000. calculateTransformation uses the full size instead.
    geometrySetScalar(rectangle, 2, width - 1);
    geometrySetScalar(rectangle, 3, height - 1);
    geometryScalarScale(rectangle, initialScale, initialScale);
}

namespace {

// The picture's world area around the fitted model, and world units per picture column and
// row at the picture's centre.
int fittedTransformation(MapPayload* map, const std::string& projection) {
    std::string message;
    const auto model = georef::PictureModel::make(georef::worldSamplesOf(map->calibrationSamples),
                                                  projection, &message);
    Image* picture = map->picture;
    const double width = static_cast<double>(geometryGetScalar(&picture->size.header, 0));
    const double height = static_cast<double>(geometryGetScalar(&picture->size.header, 1));
    georef::WorldBounds bounds{};
    double cx = 0, cy = 0, rx = 0, ry = 0, dx = 0, dy = 0;
    if (model == nullptr || !model->bounds(width, height, &bounds) ||
        !model->worldOfPicture(width / 2, height / 2, &cx, &cy) ||
        !model->worldOfPicture(width / 2 + 1, height / 2, &rx, &ry) ||
        !model->worldOfPicture(width / 2, height / 2 + 1, &dx, &dy))
        return kalmoInvalid;
    // The length of a one-pixel step in both world axes, since a rotated or projected map moves in
    // both: a step of 3 in x and 4 in y gives 5.
    const double sx = std::hypot(rx - cx, ry - cy);
    const double sy = std::hypot(dx - cx, dy - cy);
    // Put as a negated "all hold", so that a NaN, which fails every comparison, is refused too.
    // The upper bound lies below the largest 64-bit integer, so llround can't overflow.
    if (!(sx >= 1 && sy >= 1 && sx < 9e18 && sy < 9e18)) return kalmoInvalid;
    geometrySetScalar(&picture->scaleFactor.header, 0, std::llround(sx));
    geometrySetScalar(&picture->scaleFactor.header, 1, std::llround(sy));
    GeometryObject* rectangle = &picture->pictureRectangle.header;
    geometrySetScalar(rectangle, 0, bounds.x0);
    geometrySetScalar(rectangle, 1, bounds.y0);
    geometrySetScalar(rectangle, 2, bounds.x1);
    geometrySetScalar(rectangle, 3, bounds.y1);
    return kalmoOk;
}

} // namespace

int calculateTransformation(MapPayload* map, const std::string& projection) {
    List* samples = map->calibrationSamples;
    if (samples == nullptr || listLen(samples) < 2 || map->picture == nullptr) return kalmoInvalid;
    // Asked before the two samples are read, as a projected map needs the model even with only
    // two.
    if (georef::usesFittedModel(static_cast<std::size_t>(listLen(samples)), projection))
        return fittedTransformation(map, projection);
    ListIndex index = listCreateIndex(samples, 1);
    const auto* a = reinterpret_cast<const CalibrationSample*>(listAt(samples, index));
    listIndexInc(&index);
    const auto* b = reinterpret_cast<const CalibrationSample*>(listAt(samples, index));

    const std::int64_t dmx = wrappingSubtract(scalar(a->mapPoint, 0), scalar(b->mapPoint, 0));
    const std::int64_t dmy = wrappingSubtract(scalar(a->mapPoint, 1), scalar(b->mapPoint, 1));
    const std::int64_t dwx = wrappingSubtract(scalar(a->worldPoint, 0), scalar(b->worldPoint, 0));
    const std::int64_t dwy = wrappingSubtract(scalar(a->worldPoint, 1), scalar(b->worldPoint, 1));
    // Samples that share a picture column or row tell nothing about the scale on that axis, so
    // both must differ.
    if (dmx == 0 || dmy == 0) return kalmoInvalid;

    // The sign is dropped. With pixels 100 and 300 at world x 5000000 and 9000000, the differences
    // are -200 and -4000000, which gives 20000.
    const std::int64_t sx = magnitude(truncatingDivide(dwx, dmx));
    const std::int64_t sy = magnitude(truncatingDivide(dwy, dmy));
    Image* picture = map->picture;
    geometrySetScalar(&picture->scaleFactor.header, 0, sx);
    geometrySetScalar(&picture->scaleFactor.header, 1, sy);

    // The world position of pixel 0, found by stepping back from the first sample: 5000000 - 20000
    // * 100 = 3000000. A picture 640 wide then reaches from 3000000 to 15800000.
    GeometryPointRecord offset{};
    geometryInitObject(&offset.header, geometryKindPoint, geometryTypeWorld);
    geometrySetScalar(
        &offset.header, 0,
        wrappingSubtract(scalar(a->worldPoint, 0), wrappingMultiply(sx, scalar(a->mapPoint, 0))));
    geometrySetScalar(
        &offset.header, 1,
        wrappingSubtract(scalar(a->worldPoint, 1), wrappingMultiply(sy, scalar(a->mapPoint, 1))));

    GeometryObject* rectangle = &picture->pictureRectangle.header;
    geometrySetScalar(rectangle, 0, 0);
    geometrySetScalar(rectangle, 1, 0);
    geometrySetScalar(rectangle, 2, geometryGetScalar(&picture->size.header, 0));
    geometrySetScalar(rectangle, 3, geometryGetScalar(&picture->size.header, 1));
    // Scaling has to come before the shift, or the offset, already in world units, would be scaled
    // as well.
    geometryScalarScale(rectangle, sx, sy);
    geometryTranslate(rectangle, &offset.header);
    // Puts the smaller coordinate of each axis at index 0 or 1 and the larger at 2 or 3.
    for (int axis = 0; axis < 2; ++axis) {
        const std::int64_t low = geometryGetScalar(rectangle, axis);
        const std::int64_t high = geometryGetScalar(rectangle, axis + 2);
        if (low > high) {
            geometrySetScalar(rectangle, axis, high);
            geometrySetScalar(rectangle, axis + 2, low);
        }
    }
    return kalmoOk;
}

} // namespace database
