// Tracks, routes and waypoints as GPX 1.1 holds them, in degrees, metres and UTC milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tracks {

// Our own extension elements (speed, course) live in this namespace inside <extensions>.
inline constexpr char extensionsNamespace[] = "urn:orvik-be:gpx-extensions:1";

// One point of a track, a route or a waypoint. What a receiver did not report stays unset.
struct GpxPoint {
    double latitude = 0;  // degrees, + north
    double longitude = 0; // degrees, + east
    bool hasElevation = false;
    double elevation = 0; // metres
    bool hasTime = false;
    std::int64_t timeMs = 0; // milliseconds since 1970-01-01 UTC
    int satellites = -1;     // used in the fix; -1 unknown
    double hdop = -1;        // -1 unknown
    double speed = -1;       // metres per second; -1 unknown
    double course = -1;      // degrees from true north; -1 unknown
    std::string name;        // waypoints and route points
};

struct GpxSegment {
    std::vector<GpxPoint> points;
};

struct GpxTrack {
    std::string name;
    std::vector<GpxSegment> segments;
};

struct GpxRoute {
    std::string name;
    std::vector<GpxPoint> points;
};

struct GpxDocument {
    std::vector<GpxPoint> waypoints;
    std::vector<GpxRoute> routes;
    std::vector<GpxTrack> tracks;
};

// Every point of the document: waypoints, route points and track points.
std::size_t pointCount(const GpxDocument& document);

} // namespace tracks
