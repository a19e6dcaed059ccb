// The Database's tracks: the recording of the fixes it receives, the GPX files opened for
// showing, and the board they are drawn from; their lines after the maps in the persisted
// section.
#pragma once

#include <string>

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

// The lines kept after the maps: nothing while recording is on and no file is open, so that a
// profile without tracks is saved as it always was. They begin with an empty line, where a
// reader of the maps alone stops.
std::string trackSettingsText(TrackKeeping& keeping);
// Takes the lines after the section's first empty line.
void restoreTrackSettings(TrackKeeping& keeping, const char* sectionText);

} // namespace database
