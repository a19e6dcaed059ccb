// Narrow to wide texts for display.
#include "wide_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace database {
namespace {

constexpr char32_t replacement = 0xFFFD;

// The code point starting at text[i] (i < count), advancing i past it.
char32_t decodeOne(const unsigned char* text, std::size_t count, std::size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int trailing = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        point = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        point = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return replacement;
    }
    for (int k = 0; k < trailing; ++k) {
        if (i >= count || (text[i] & 0xC0) != 0x80) return replacement;
        point = (point << 6) | (text[i++] & 0x3F);
    }
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return replacement;
    }
    return point;
}

char16_t* widenAscii(const char* text) { return widen(text, std::strlen(text)); }

char16_t* degreesText(std::int64_t world, const char* positive, const char* negative) {
    const double degrees = std::ldexp(static_cast<double>(world), -54);
    const char* letter = world > 0 ? positive : world < 0 ? negative : "";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f%s", degrees, letter);
    return widenAscii(text);
}

} // namespace

char16_t* widen(const char* text, std::size_t count) {
    // Every byte yields at most one unit, and a four-byte sequence two.
    auto* wide = static_cast<char16_t*>(std::malloc((count + 1) * sizeof(char16_t)));
    if (wide == nullptr) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t out = 0;
    for (std::size_t i = 0; i < count;) {
        const char32_t point = decodeOne(bytes, count, i);
        if (point >= 0x10000) {
            wide[out++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            wide[out++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            wide[out++] = static_cast<char16_t>(point);
        }
    }
    wide[out] = u'\0';
    return wide;
}

std::size_t wideLength(const char16_t* text) {
    std::size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

char16_t* mapNameOfPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* file = slash != nullptr ? slash + 1 : path;
    const char* dot = std::strrchr(file, '.');
    const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - file) : std::strlen(file);
    return widen(file, length);
}

char16_t* pixelText(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return widenAscii(text);
}

char16_t* longitudeText(std::int64_t worldX) { return degreesText(worldX, "E", "W"); }

// World y grows southward.
char16_t* latitudeText(std::int64_t worldY) { return degreesText(worldY, "S", "N"); }

} // namespace database
