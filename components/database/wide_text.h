// The wide texts the Database hands out for display: map names and calibration values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace database {

// The number of UTF-16 units before the terminating zero.
std::size_t wideLength(const char16_t* text);

// The map's name from its source's path: the text after the last "/", cut at its last ".".
// A new wide text, or null when memory ran out.
char16_t* mapNameOfPath(const char* path);

// The texts of a calibration array (new wide texts, null when memory ran out):
// a pixel coordinate in signed decimal; a world x as degrees "%.4f" with "E"/"W" and a world
// y with "S"/"N" (no letter for 0; the number keeps its sign).
char16_t* pixelText(std::int64_t value);
char16_t* longitudeText(std::int64_t worldX);
char16_t* latitudeText(std::int64_t worldY);

} // namespace database
