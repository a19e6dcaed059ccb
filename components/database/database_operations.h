// What the Database does with its records, shared by its handlers. Functions named ...Locked
// expect the caller to hold the state lock (database_lock.h).
#pragma once

#include <cstdint>
#include <string>

#include "database_state.h"
#include "georef/sidecar.h"

namespace database {

enum NotificationKind : int {
    notificationEntered = 1,
    notificationLeft = 2,
    notificationChanging = 3,
    notificationChanged = 4,
};

// Tells the open queries over the record's kind, in opening order (see the kinds above).
// Kind 1 adds items to the filtered queries that accept the record; kind 2 takes the record's
// items out. Handlers may call back into the Database; a query they close is skipped.
void notifyLocked(DatabaseState& state, Record* record, const char* detail, int kind);

// Whether the query's filter is true for the record.
bool recordAccepted(DatabaseState& state, const Query& query, Record* record);

// The live record of the kind with the identity, or null.
Record* findRecordLocked(DatabaseState& state, int kind, KalmoWord identity);

// Recomputes the map transformation into the picture's scale factor and picture rectangle:
// from the first two samples as they are, or, with three or more samples or a projection (a
// PROJ definition, empty for longitude/latitude), from the fitted model (the rectangle around
// the picture, the scale at its centre). kalmoOk, or kalmoInvalid (fewer than two samples,
// equal map x or map y, samples the fit refuses), the transformation then left as it was.
int calculateTransformation(MapPayload* map, const std::string& projection = std::string());

// Sets the initial transformation of a freshly loaded picture: scale factor (100000, 100000)
// and the pixel rectangle scaled by the same.
void initialiseTransformation(Image* picture);

// What adding a map needs from the application, read before the lock is taken.
struct ApplicationValues {
    KalmoWord window = 0;
    const char* profileName = nullptr;
    std::int64_t degreesPerPixel = 0;
    std::int64_t pictureBudget = 0; // the profile's, 0 for the default
    // The folders a restore has looked in for calibration files, each listed once; null
    // outside a restore.
    georef::FolderListings* listings = nullptr;
};
ApplicationValues readApplicationValues(Performer* component);

// Adds a map from kind and source texts: checks them (a source that cannot be one line of the
// profile is refused with -8), resolves a relative path, decodes the
// picture (all without the lock), prepares its samples, then appends the record and tells
// the filtered queries, so that users never see a map half made. The samples, when given,
// are taken over on success (the list is left empty) and stay the caller's on failure; with
// defaultCalibration the two default samples are added (see below). The transformation is
// then calculated when there are samples. kalmoOk, kalmoNotHandled (not a map of a "file:"
// URL, or a source that cannot be one line of the profile), kalmoNotFound (no picture there)
// or kalmoFailed; the new record through *added. When the picture itself did not load
// (kalmoNotFound), the file tried goes to *unloadedPicture and the reason to *failure. With
// PictureLoading::headerOnly the picture is only checked (it is there, names a known format
// and a size within the limit: 10000 pixels a side, or for a JPEG up to eight times that when
// its 1/8 decode fits the picture budget) and its record holds no bitmap: the map view decodes
// it when it shows the map.
enum class PictureLoading { decoded, headerOnly };
int addMap(DatabaseState& state, const ApplicationValues& values, const char* kind,
           const char* source, List* samples, bool defaultCalibration, Record** added,
           std::string* unloadedPicture = nullptr, PictureLoading loading = PictureLoading::decoded,
           ImageFailure* failure = nullptr);

// The default calibration of a w x h picture: map (0, 0) at world (0, 0) and map
// (w - 1, h - 1) at world ((w - 1) * 100000 * D, (h - 1) * 100000 * D). kalmoOk or
// kalmoFailed.
int appendDefaultSamples(MapPayload* map, std::int64_t degreesPerPixel);

// Wrapping 64-bit arithmetic: persisted calibrations are outside input.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b);
std::int64_t wrappingSubtract(std::int64_t a, std::int64_t b);
std::int64_t wrappingMultiply(std::int64_t a, std::int64_t b);

} // namespace database
