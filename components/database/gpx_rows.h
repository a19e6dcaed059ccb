// The table "gpx": one record per waypoint of the tracks folder's waypoints file and per
// opened GPX file, kept in step with the tracks, and what deleting and exporting a row does.
//
// The tracks keep their own lock, and sharing handlers never take it: a row that is deleted
// leaves the table at once, and its waypoint or file goes from the tracks on the Database's
// own thread, which holds nothing else meanwhile. Bringing the rows in step takes the tracks'
// rows first and the state lock only after.
#pragma once

#include "database_state.h"
#include "track_keeping.h"

namespace database {

// Starts the thread that carries deletions out; false when it could not be made.
bool startGpxRowChanges(DatabaseState& state);
// Carries out what is left and ends that thread; outside the state lock.
void stopGpxRowChanges(DatabaseState& state);

// The rows brought in step with the tracks: rows that went are told as left, new ones as
// entered (to every query of the table, filtered or not: opening a file is meant to show it),
// renamed ones as changed. Not under the state lock; the window is redrawn when asked.
void syncGpxRows(DatabaseState& state, Performer* component);

// Under the state lock, from the delete handler: the row (already out of its list) is to go
// from the tracks.
void queueGpxRowDeletion(DatabaseState& state, const GpxRowPayload& row);

// The keys databaseDescribeGpxRow and databaseExportGpxRow; false for another key.
bool putGpxRowConfig(DatabaseState& state, const char* key, KalmoWord value);

} // namespace database
