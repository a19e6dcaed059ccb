// The Database's tracks: the recording of the fixes it receives, the GPX files opened for
// showing, and the board they are drawn from; their lines after the maps in the persisted
// section.
#pragma once

#include <string>
#include <vector>

#include "kalmo.h"
#include "positioning/receiver_record.h"

namespace database {

struct TrackKeeping;

TrackKeeping* makeTrackKeeping();
// Ends the recording (its file written whole) and releases everything.
void releaseTrackKeeping(TrackKeeping* keeping);

// The tracks' configuration keys; false for a key that is not theirs.
bool putTrackConfig(TrackKeeping& keeping, const char* key, KalmoWord value);
bool getTrackConfig(TrackKeeping& keeping, const char* key, KalmoWord* value);

// A receiver record from the position channel.
void recordReceived(TrackKeeping& keeping, const nimbra::ReceiverRecord& record);

// One row of the table "gpx" as the tracks know it (GpxRowKind, the file, its place in it).
struct GpxRowData {
    int kind = 0;
    std::string path;
    std::string name;
    KalmoWord index = 0;
    bool hasPlace = false;
    double latitude = 0;
    double longitude = 0;
};

// The rows as they are now: the waypoints of the folder's file, then the opened files.
std::vector<GpxRowData> gpxRowsOf(TrackKeeping& keeping);
// A row's deletion: the waypoint leaves the waypoints file (found at its index, or where its
// name and place are once others went before it), or the file is closed.
void deleteGpxRow(TrackKeeping& keeping, const GpxRowData& row);
// A row saved as GPX to the target: a waypoint's row with all the waypoints, a file's row
// with that file's tracks, routes and waypoints. Problems go where the other tracks' go.
void exportGpxRow(TrackKeeping& keeping, const GpxRowData& row, const std::string& target);

// The lines kept after the maps: nothing while recording is on and no file is open, so that a
// profile without tracks is saved as it always was. They begin with an empty line, where a
// reader of the maps alone stops.
std::string trackSettingsText(TrackKeeping& keeping);
// Takes the lines after the section's first empty line.
void restoreTrackSettings(TrackKeeping& keeping, const char* sectionText);

} // namespace database
