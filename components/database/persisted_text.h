// The Database's persisted section: for each map "map", its source, "(", the map point and
// world point of each sample in the geometry text form, ")", one per line; a zero byte ends it.
#pragma once

#include "database_operations.h"

namespace database {

// Whether a text can be one line of the section: a line feed would split it, and a carriage
// return before a line feed is taken as part of that line end.
bool fitsOnOneLine(const char* text);

// A new text (malloc) through *text, the kept maps among the loaded ones; 0, or -1 when
// memory ran out. A map whose source does not fit on one line is left out: written, it would
// tear the section, and no later start could read the profile.
int saveText(DatabaseState& state, char** text);

// Loads the maps of a saved text in order. A map whose picture does not load is kept (see
// KeptMapEntry) and its file added to the state's unavailable files; the rest is read on.
// 0 when everything else loaded; otherwise the first failure: a map that could not be added
// (-8, -2, -1; the maps after it are not read), a calibration line that does not decode (-10;
// that map keeps the samples before it and the next map is still read) or memory (-1).
int restoreText(DatabaseState& state, const ApplicationValues& values, const char* text);

} // namespace database
