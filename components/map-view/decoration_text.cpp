// Ruler distances in their unit, and the coordinate label with its hemispheres.
#include "decoration_text.h"

#include <cstdio>

#include "kalmo/geodesy.h"
#include "orvik/text.h"

namespace tavlo {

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

std::u16string coordinateLabel(std::int64_t worldX, std::int64_t worldY) {
    std::int32_t sx = 0, dx = 0, mx = 0, secondsX = 0, fx = 0;
    std::int32_t sy = 0, dy = 0, my = 0, secondsY = 0, fy = 0;
    geometryDecimalToTimeFormat(worldX, 0, &sx, &dx, &mx, &secondsX, &fx);
    geometryDecimalToTimeFormat(worldY, 0, &sy, &dy, &my, &secondsY, &fy);
    const char lonLetter = sx > 0 ? 'E' : (sx < 0 ? 'W' : ' ');
    const char latLetter = sy > 0 ? 'S' : (sy < 0 ? 'N' : ' ');
    char lon[32];
    char lonMinutes[16];
    char lat[32];
    char latMinutes[16];
    std::snprintf(lon, sizeof lon, "%c%.3d", lonLetter, dx);
    std::snprintf(lonMinutes, sizeof lonMinutes, "%.2d'\r\n ", mx);
    std::snprintf(lat, sizeof lat, "%c%.2d", latLetter, dy);
    std::snprintf(latMinutes, sizeof latMinutes, "%.2d'", my);
    std::u16string out = orvik::text::toUtf16(lon);
    out.push_back(u'\u00B0');
    out += orvik::text::toUtf16(lonMinutes);
    out += orvik::text::toUtf16(lat);
    out.push_back(u'\u00B0');
    out += orvik::text::toUtf16(latMinutes);
    return out;
}

} // namespace tavlo
