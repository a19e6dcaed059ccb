// Reading GPX 1.0 and 1.1 written by any program: its waypoints, routes and tracks.
#pragma once

#include <cstddef>
#include <string>

#include "gpx_document.h"

namespace tracks {

// Documents with more points than this are refused rather than loaded in part.
inline constexpr std::size_t maximumGpxPoints = 1000000;

// Parses the bytes into *document. True on success; otherwise *document is left as it was and
// *error names the problem (and its line where there is one).
bool readGpx(const char* data, std::size_t size, GpxDocument* document, std::string* error);

// The same for a file; a file that cannot be read is an error too.
bool readGpxFile(const char* path, GpxDocument* document, std::string* error);

// The bytes of a file of at most maximum bytes; false with *error otherwise.
bool readWholeFile(const char* path, std::size_t maximum, std::string* bytes, std::string* error);

// Reads a UTC time "YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm]" into milliseconds since 1970.
bool parseUtcTime(const std::string& text, std::int64_t* timeMs);

} // namespace tracks
