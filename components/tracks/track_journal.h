// The journal beside a GPX file being recorded: the recording's whole track, one line per
// point, appended as it grows, so that a killed program loses no more than its last flush.
#pragma once

#include <string>

#include "gpx_document.h"

namespace tracks {

// "T <tracks before>": the recorded track is the GPX file's track of that index; the tracks
// before it are the file's earlier content. "S": a new segment. "P <time ms> <lat> <lon> <ele>
// <sat> <hdop> <speed> <course>", "-" for what is not known.
std::string journalStartLine(std::size_t tracksBefore);
std::string journalSegmentLine();
std::string journalPointLine(const GpxPoint& point);

// The name a recorded track carries, from its first point's time.
std::string recordedTrackName(const GpxPoint& first);

// The journal's path for a GPX file's path, and back.
std::string journalPathFor(const std::string& gpxPath);
bool gpxPathOfJournal(const std::string& journalPath, std::string* gpxPath);

// Lays the journal's track over the document: the document keeps its tracks before the
// journal's index and takes the journal's track after them. A line cut short by a kill, and
// anything after it, is left out. False when the journal has no start line.
bool foldJournal(const std::string& journal, GpxDocument* document);

// Folds the journal at journalPath into its GPX file, replaces that file atomically and then
// removes the journal. False with *error when the GPX file is there but unreadable (both stay
// as they are) or cannot be written.
bool foldJournalFile(const std::string& journalPath, std::string* error);

} // namespace tracks
