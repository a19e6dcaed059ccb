// Writing GPX 1.1: the text of a document, and a file replaced whole.
#pragma once

#include <cstdint>
#include <string>

#include "gpx_document.h"

namespace tracks {

// The document as GPX 1.1 text that the published schema accepts.
std::string gpxText(const GpxDocument& document);

// Replaces the file at path with the document, so that a reader finds either the old file or
// the new one in full. 0, or a negative code with errno saying why.
int saveGpxFile(const char* path, const GpxDocument& document);
// The same for text gpxText() made.
int saveGpxText(const char* path, const std::string& text);

// The text in pieces, for a writer that keeps a growing document's text: the head up to and
// with <gpx>, the waypoints, routes and tracks of a document, a track's start (and its name),
// one track point; the other pieces as constants.
std::string gpxHead();
void appendDocumentBody(std::string& out, const GpxDocument& document);
void appendTrackStart(std::string& out, const std::string& name);
void appendTrackPoint(std::string& out, const GpxPoint& point);
inline constexpr char segmentStart[] = "  <trkseg>\n";
inline constexpr char segmentEnd[] = "  </trkseg>\n";
inline constexpr char trackEnd[] = " </trk>\n";
inline constexpr char gpxTail[] = "</gpx>\n";

// The times a four-digit year can write: 0000-01-01 to 9999-12-31. A point's time outside
// them is left out of what is written.
inline constexpr std::int64_t earliestWritableTimeMs = -62167219200000;
inline constexpr std::int64_t latestWritableTimeMs = 253402300799999;
bool isWritableTime(std::int64_t timeMs);

// "2026-12-18T23:44:12.500Z" for a time in milliseconds since 1970 UTC.
std::string utcTimeText(std::int64_t timeMs);

} // namespace tracks
