// Writing GPX 1.1: the text of a document, and a file replaced whole.
#pragma once

#include <cstdio>
#include <string>

#include "gpx_document.h"

namespace tracks {

// The document as GPX 1.1 text that the published schema accepts.
std::string gpxText(const GpxDocument& document);

// Writes the document to the stream; 0, or -5 when the stream failed.
int writeGpx(std::FILE* file, const GpxDocument& document);

// Replaces the file at path with the document, so that a reader finds either the old file or
// the new one in full. 0, or a negative code with errno saying why.
int saveGpxFile(const char* path, const GpxDocument& document);
// The same for text gpxText() made.
int saveGpxText(const char* path, const std::string& text);

// "2026-12-18T23:44:12.500Z" for a time in milliseconds since 1970 UTC.
std::string utcTimeText(std::int64_t timeMs);

} // namespace tracks
