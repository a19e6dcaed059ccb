// Great-circle distances between world points, the world value of a ground distance, and the
// sexagesimal split of world coordinates.
#include "kalmo/geodesy.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include "kalmo/geometry.h"

namespace {

// Haversine distance on a sphere, the scaling of a ground distance back to world units, and an
// integer split into degrees, minutes, seconds and fraction. The distance takes raw scalars
// through toRadians to a central angle and multiplies it by earthRadius; the conversion runs the
// other way through the reciprocal radius. The split stays in integers, so no digit is lost to
// floating point. No state is kept between calls.
constexpr double earthRadius = 6378137.0;
constexpr double inverseEarthRadius = 1.567855942887398e-7;
constexpr double worldUnitToDegree = 1.0 / static_cast<double>(geometryWorldUnitsPerDegree);
constexpr double worldUnitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
const double degreeToRadian = std::numbers::pi / 180.0;
const double radianToDegree = 180.0 / std::numbers::pi;
constexpr std::uint64_t unitsPerDegree = static_cast<std::uint64_t>(geometryWorldUnitsPerDegree);

// Neither kind nor type is checked: the object must hold 64-bit scalars, at least index + 1 of
// them. memcpy asks no alignment of the block.
std::int64_t firstScalars(const GeometryObject* object, int index) {
    std::int64_t value;
    std::memcpy(&value, static_cast<const unsigned char*>(geometryScalars(object)) + 8 * index,
                sizeof value);
    return value;
}

double toRadians(std::int64_t worldValue) {
    return static_cast<double>(worldValue) * worldUnitToDegree * degreeToRadian;
}

} // namespace

KALMO_API double geometryCalculateWGS84Distance(const GeometryObject* p, const GeometryObject* q) {
    const std::int64_t px = firstScalars(p, 0);
    const std::int64_t py = firstScalars(p, 1);
    const std::int64_t qx = firstScalars(q, 0);
    const std::int64_t qy = firstScalars(q, 1);
    if (px == qx && py == qy) return 0.0;
    const double lambdaP = toRadians(px);
    const double phiP = toRadians(py);
    const double lambdaQ = toRadians(qx);
    const double phiQ = toRadians(qy);
    const double a = std::sin((phiQ - phiP) * 0.5);
    // Longitudes need no wrapping: 179° and -179° differ by 358°, and the squared sine of the
    // half, 179°, equals that of 1°.
    const double b = std::sin((lambdaQ - lambdaP) * 0.5);
    const double h = ((std::cos(phiQ) * std::cos(phiP)) * b) * b;
    const double s = std::sqrt(h + a * a);
    // Rounding can lift s just above 1 near the antipode, where asin would give NaN; the angle
    // there is half a turn.
    const double c = s > 1.0 ? std::numbers::pi : std::asin(s) * 2.0;
    return c * earthRadius;
}

KALMO_API std::int64_t geometryConvertDistanceToDegree(double metres) {
    const double units = metres * inverseEarthRadius * radianToDegree * worldUnitsPerDegree;
    // Converting a double outside the 64-bit range is undefined; saturate instead.
    if (std::isnan(units)) return 0;
    // 2^63 is exact as a double while the largest 64-bit integer is not, hence the >= against it.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (units >= limit) return std::numeric_limits<std::int64_t>::max();
    if (units <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(units);
}

KALMO_API void geometryDecimalToTimeFormat(std::int64_t value, int decimals, std::int32_t* sign,
                                           std::int32_t* degrees, std::int32_t* minutes,
                                           std::int32_t* seconds, std::int32_t* fraction) {
    // Up to nine decimals fit a 32-bit multiplier; the fraction's product is taken in 128 bits
    // so that no number of decimals can overflow it.
    if (decimals > 9) decimals = 9;
    std::uint32_t multiplier = 1;
    for (int i = 0; i < decimals; ++i) multiplier *= 10;

    *sign = value < 0 ? -1 : value > 0 ? 1 : 0;
    // The magnitude is taken unsigned: the most negative value has no positive twin.
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    // The remainder is less than one degree, 2^54 units, so rest * 60 stays below 2^60.
    std::uint64_t rest = magnitude % unitsPerDegree;
    *degrees = static_cast<std::int32_t>(magnitude / unitsPerDegree);
    *minutes = static_cast<std::int32_t>(rest * 60 / unitsPerDegree);
    rest = rest * 60 % unitsPerDegree;
    *seconds = static_cast<std::int32_t>(rest * 60 / unitsPerDegree);
    // With 10.9 seconds, 0.9 of unitsPerDegree is left here, and one decimal gives 9. Parts are
    // truncated, so 59.999 seconds never carries into the next minute.
    rest = rest * 60 % unitsPerDegree;
    *fraction = static_cast<std::int32_t>(static_cast<unsigned __int128>(rest) * multiplier /
                                          unitsPerDegree);
}
