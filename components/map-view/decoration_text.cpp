// Ruler distances in their unit, and the coordinate label with its hemispheres.
#include "decoration_text.h"

#include <cstdio>

#include "kalmo/geodesy.h"
#include "kalmo/geometry.h"
#include "orvik/text.h"

namespace tavlo {

// Turns a distance in metres and a world position into the short texts of the decoration.
// distanceText picks the unit from the unrounded value, so 0.25 becomes 25.0cm and 1500 becomes
// 1.5km. coordinateLabel sends both coordinates through labelAngle, which splits them with integer
// arithmetic, and minutesText formats the minutes. Because digits are cut off and not rounded, the
// minutes never reach 60.
std::string distanceText(double metres) {
    double value = metres;
    const char* unit = "km";
    if (metres < 0.01) {
        value = metres * 1000;
        unit = "mm";
    } else if (metres < 1) {
        value = metres * 100;
        unit = "cm";
    } else if (metres < 1000) {
        unit = "m";
    } else {
        value = metres * 0.001;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", value, unit);
    return text;
}

namespace {

// Hemisphere sign, whole degrees and thousandths of a minute of an angle, all truncated.
struct LabelAngle {
    int sign = 0;
    std::int64_t degrees = 0;
    std::int64_t milliMinutes = 0;
};

LabelAngle labelAngle(std::int64_t value) {
    LabelAngle a;
    a.sign = value < 0 ? -1 : (value > 0 ? 1 : 0);
    // Unsigned: the most negative value has no positive twin.
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    const std::uint64_t perDegree = geometryWorldUnitsPerDegree;
    a.degrees = static_cast<std::int64_t>(magnitude / perDegree);
    // The 128-bit product keeps the remainder times 60000 from overflowing. Half a degree gives
    // 30000, that is 30.000 minutes.
    a.milliMinutes = static_cast<std::int64_t>(
        static_cast<unsigned __int128>(magnitude % perDegree) * 60000 / perDegree);
    return a;
}

// Zero-pads to a fixed width: 7045 becomes 07.045' with decimals and 07' without.
std::string minutesText(std::int64_t milliMinutes, bool decimals) {
    char text[24];
    if (decimals)
        std::snprintf(text, sizeof text, "%.2lld.%.3lld'",
                      static_cast<long long>(milliMinutes / 1000),
                      static_cast<long long>(milliMinutes % 1000));
    else std::snprintf(text, sizeof text, "%.2lld'", static_cast<long long>(milliMinutes / 1000));
    return text;
}

} // namespace

std::u16string coordinateLabel(std::int64_t worldX, std::int64_t worldY, bool minuteDecimals) {
    const LabelAngle x = labelAngle(worldX);
    const LabelAngle y = labelAngle(worldY);
    const char lonLetter = x.sign > 0 ? 'E' : (x.sign < 0 ? 'W' : ' ');
    // World y grows southwards, so positive values get S. Exactly 0 gets a blank in place of a
    // letter, which keeps the width.
    const char latLetter = y.sign > 0 ? 'S' : (y.sign < 0 ? 'N' : ' ');
    char lon[32];
    char lat[32];
    std::snprintf(lon, sizeof lon, "%c%.3lld", lonLetter, static_cast<long long>(x.degrees));
    std::snprintf(lat, sizeof lat, "%c%.2lld", latLetter, static_cast<long long>(y.degrees));
    std::u16string out = orvik::text::toUtf16(lon);
    out.push_back(u'\u00B0');
    // The space after the break makes up for latitude having one degree digit less than longitude.
    out += orvik::text::toUtf16(minutesText(x.milliMinutes, minuteDecimals) + "\r\n ");
    out += orvik::text::toUtf16(lat);
    out.push_back(u'\u00B0');
    out += orvik::text::toUtf16(minutesText(y.milliMinutes, minuteDecimals));
    return out;
}

} // namespace tavlo
