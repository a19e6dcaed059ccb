#include "decoration_text.h"

#include <cstdio>

#include "kalmo/geodesy.h"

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

std::u16string widen(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text) out.push_back(static_cast<char16_t>(c));
    return out;
}

std::u16string utf8ToWide(const char* text) {
    std::u16string out;
    if (text == nullptr) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned c = *p;
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c >= 0xF8) extra = 0;
        unsigned code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        int i = 1;
        for (; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (extra == 0 || i <= extra) {
            out.push_back(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        p += extra + 1;
    }
    return out;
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
    std::u16string out = widen(lon);
    out.push_back(u'\u00B0');
    out += widen(lonMinutes);
    out += widen(lat);
    out.push_back(u'\u00B0');
    out += widen(latMinutes);
    return out;
}

} // namespace tavlo
