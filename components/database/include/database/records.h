// The Database's records as its users see them through access: the blocks behind the data
// pointer that access hands out, and the load-map request of eventLoadMap. The Database owns
// every block named here; users read them (and change a map's calibration samples in place)
// but never release them, except through the release routine that access gave.
#pragma once

#include <cstdint>

#include "kalmo.h"

// The words of access: item handle, 0, then the addresses of a void* (the data), of an int
// (its size in bytes) and of a DatabaseReleaseRoutine. The user calls the release routine with
// the data pointer once it is done with the data; for the Database's own blocks (payloads and
// names) it does nothing, for a calibration text array it releases the texts and the array.
using DatabaseReleaseRoutine = void (*)(void* data);

// A map's calibration sample: the pixel of the map's picture and the world position tied to
// it. Both are initialised point objects (map type, world type) with room for their scalars.
struct CalibrationSample {
    GeometryPointRecord mapPoint;   // kind point, type map: column, row in the picture
    GeometryPointRecord worldPoint; // kind point, type world: longitude, latitude
};

// What access gives for a map record of a query without select: five words. The picture's
// scale factor and picture rectangle hold the map transformation (world units per pixel and
// the picture's world area) once the map is calibrated.
struct MapPayload {
    char16_t* name;           // the file name without directories and last extension
    char* source;             // the "file:" URL the map was loaded from
    KalmoWord reserved;       // always 0
    Image* picture;           // from produceImage
    List* calibrationSamples; // CalibrationSample* words, in the order they were added
};

// What access gives for the LAI record: five words. The position is (0, 0) until the first
// position arrives. Its two scalars are written by the positioning thread with atomic stores,
// one scalar at a time; readers on other threads load them with std::atomic_ref.
struct LaiPayload {
    void* reserved0;
    KalmoWord reserved1;
    GeometryPointRecord* position; // kind point, type world
    void* reserved3;
    void* reserved4;
};

// What access gives for a row of the table "gpx" of a query without select: a waypoint of the
// tracks folder's waypoints file, or a GPX file opened for showing.
enum GpxRowKind : int {
    gpxRowWaypoint = 1,
    gpxRowFile = 2,
};
struct GpxRowPayload {
    char16_t* name;     // the waypoint's name; the file's name without its directories
    KalmoWord kind;     // GpxRowKind
    char* path;         // the GPX file the row comes from
    KalmoWord index;    // a waypoint's place in its file, from 0; 0 for a file
    KalmoWord hasPlace; // non-zero when the row has a point (a file may hold none)
    double latitude;    // degrees, + north: the waypoint, or the file's first point
    double longitude;   // degrees, + east
};

// The payload of eventLoadMap, the shell's request to load a map. The Database stores 0 or the
// failure code in result and then sets the signal.
struct LoadMapRequest {
    const char* kind;   // "map"
    const char* source; // a "file:" URL
    KalmoSyncSignal* signal;
    KalmoWord result;
    // Why the picture did not load (ImageFailureCause, 0 when it did or the failure lay
    // elsewhere) and its size where that was learnt; written before the signal.
    KalmoWord pictureFailure;
    KalmoWord pictureWidth;
    KalmoWord pictureHeight;
};
