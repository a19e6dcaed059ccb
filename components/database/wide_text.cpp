// Narrow to wide texts for display.
#include "wide_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvik/text.h"
#include "kalmo/geometry.h"

namespace database {
namespace {

// Builds narrow texts and has newWideText turn them into the wide ones handed out. Longitude and
// latitude share this function and differ only in their letters. The letter follows the sign of
// the world value, not of the rounded number, so a tiny positive longitude can read "0.0000E".
char16_t* degreesText(std::int64_t world, const char* positive, const char* negative) {
    const double degrees =
        static_cast<double>(world) / static_cast<double>(geometryWorldUnitsPerDegree);
    const char* letter = world > 0 ? positive : world < 0 ? negative : "";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f%s", degrees, letter);
    return orvik::text::newWideText(text);
}

} // namespace

std::size_t wideLength(const char16_t* text) {
    std::size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

char16_t* mapNameOfPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* file = slash != nullptr ? slash + 1 : path;
    // Sought only in the file part, so a dot in a folder's name can't cut the path.
    const char* dot = std::strrchr(file, '.');
    const std::size_t length =
        dot != nullptr ? static_cast<std::size_t>(dot - file) : std::strlen(file);
    return orvik::text::newWideText(file, length);
}

char16_t* pixelText(std::int64_t value) {
    // Enough for any value: the longest takes 20 characters and the terminating zero.
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return orvik::text::newWideText(text);
}

char16_t* longitudeText(std::int64_t worldX) { return degreesText(worldX, "E", "W"); }

// World y grows southward.
char16_t* latitudeText(std::int64_t worldY) { return degreesText(worldY, "S", "N"); }

} // namespace database
