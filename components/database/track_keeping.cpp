// Recording fixes, opened GPX files and their persisted lines.
#include "track_keeping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "gpx_reader.h"
#include "database/records.h"
#include "gpx_writer.h"
#include "orvik/config_keys.h"
#include "orvik/records.h"
#include "receiver_points.h"
#include "trail_board.h"
#include "track_recorder.h"

namespace database {

namespace config = orvik::config;

// Keeps one recorder, the opened GPX files and the folder's waypoints behind a single
// TrackKeeping, driven by configuration keys, receiver records and table rows. Functions outside
// the unnamed namespace that work on a TrackKeeping take its lock; the helpers inside expect it
// held and must not call back out, since the mutex is not recursive. Failures are appended to
// problems as lines of text, which the application reads and clears through a key. The board is
// handed to the recorder when that is made and gets layers only as files are opened or saved, so
// it has to be put before the folder and the files.
struct WaypointsStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    // Compares every field, so two looks at a missing file are equal too.
    bool operator==(const WaypointsStamp&) const = default;
};

// The board and the receiver status are borrowed pointers, while the recorder is owned and ends
// with this object. The three texts at the end of the string members back pointers given out by
// getTrackConfig, so they must live here and not in a local.
struct TrackKeeping {
    std::mutex lock;
    tracks::TrailBoard* board = nullptr;
    std::string folder;
    std::unique_ptr<tracks::TrackRecorder> recorder;
    tracks::ReceiverPoints points;
    bool recording = true;
    std::vector<std::string> openedFiles;
    // The first point of each opened file that read, where a jump to the file goes.
    std::vector<std::pair<std::string, tracks::GpxPoint>> fileStarts;
    std::string problems;    // for the application to show, newest last
    std::string currentFile; // the text behind "databaseTrackFile"
    std::string openedText;  // the text behind "databaseOpenedTrackFiles"
    const nimbra::ReceiverStatusReader* receiverStatus = nullptr;
    bool hasFix = false;
    tracks::GpxPoint lastFix;      // where the avatar is
    tracks::GpxDocument waypoints; // the folder's waypoints file, once waypointsRead
    // Needed beside the stamp: a default stamp equals that of a missing file, so the stamp alone
    // can't tell "never looked" from "looked and found none".
    bool waypointsRead = false;
    WaypointsStamp waypointsStamp; // of the file as last read or written
};

namespace {

const char recordOffLine[] = "recordTrack=0";
const char openedFilePrefix[] = "gpxFile=";

bool is(const char* key, const char* name) { return key != nullptr && std::strcmp(key, name) == 0; }

void showWaypoints(TrackKeeping& keeping);

// Replaces the recorder along with the folder. A null or empty folder leaves no recorder at all,
// which is why its users test the pointer first.
void startRecorder(TrackKeeping& keeping, const char* folder) {
    // The old recorder goes before the new one is made, so that two never work at once, even when
    // the folder is the same.
    keeping.recorder.reset();
    keeping.folder = folder != nullptr ? folder : "";
    if (keeping.folder.empty()) return;
    keeping.recorder = std::make_unique<tracks::TrackRecorder>(
        keeping.folder, tracks::RecorderTimings{}, keeping.board);
    keeping.recorder->setReceiverStatus(keeping.receiverStatus);
    keeping.problems += keeping.recorder->recoverJournals();
    keeping.recorder->refreshHistory(tracks::systemNowMs());
    // Started last, once the journals are recovered and the history is refreshed.
    keeping.recorder->startClock();
    showWaypoints(keeping);
}

// A document's first track point, else its first route point, else its first waypoint.
bool firstPointOf(const tracks::GpxDocument& document, tracks::GpxPoint* first) {
    // An empty segment doesn't end the search: a track with segments {} and {P, Q} gives P. When
    // false is returned, *first is left as it was.
    for (const tracks::GpxTrack& track : document.tracks) {
        for (const tracks::GpxSegment& segment : track.segments) {
            if (segment.points.empty()) continue;
            *first = segment.points.front();
            return true;
        }
    }
    for (const tracks::GpxRoute& route : document.routes) {
        if (route.points.empty()) continue;
        *first = route.points.front();
        return true;
    }
    if (document.waypoints.empty()) return false;
    *first = document.waypoints.front();
    return true;
}

void forgetStart(TrackKeeping& keeping, const std::string& path) {
    std::erase_if(keeping.fileStarts, [&](const auto& start) { return start.first == path; });
}

// Undoes what openFile set up: the list entry, the start point and the layer, all found by the
// path.
void closeFile(TrackKeeping& keeping, const std::string& path) {
    std::erase(keeping.openedFiles, path);
    forgetStart(keeping, path);
    if (keeping.board != nullptr) keeping.board->removeLayer(path);
}

// A file of the profile that does not read now stays in it, for when it is back.
bool openFile(TrackKeeping& keeping, const std::string& path, bool keepUnread) {
    // Opening a path again reads it afresh and replaces its layer and start point, but keeps its
    // single place in openedFiles. If that later read fails, the earlier entry, layer and start
    // point stay.
    tracks::GpxDocument document;
    std::string error;
    const bool read = tracks::readGpxFile(path.c_str(), &document, &error);
    if (!read) keeping.problems += path + ": " + error + "\n";
    if (read && keeping.board != nullptr) keeping.board->putLayer(tracks::layerOf(document, path));
    tracks::GpxPoint first;
    if (read) {
        // The old start goes even when the file now has no point, so that a jump can't lead to a
        // place it no longer holds.
        forgetStart(keeping, path);
        if (firstPointOf(document, &first)) keeping.fileStarts.emplace_back(path, first);
    }
    // A file the user opens must read to be listed; one restored from the profile is listed either
    // way.
    if (!read && !keepUnread) return false;
    if (std::find(keeping.openedFiles.begin(), keeping.openedFiles.end(), path) ==
        keeping.openedFiles.end()) {
        keeping.openedFiles.push_back(path);
    }
    return read;
}

std::string waypointsPath(const TrackKeeping& keeping) { return keeping.folder + "/waypoints.gpx"; }

// What tells that the waypoints file is still the one last read or written: a replacement by
// another program has another inode, an edit in place another time or size.
WaypointsStamp stampOf(const std::string& path) {
    struct stat info {};
    // A failed stat gives the default stamp, with exists false.
    if (stat(path.c_str(), &info) != 0) return {};
    return {true,         info.st_dev,         info.st_ino,
            info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// The waypoints file, kept in memory and written whole on each change; read again only when
// someone else changed it. A file that is there but does not read is not written over: false,
// with its problem told.
bool waypointsReady(TrackKeeping& keeping) {
    if (keeping.folder.empty()) return false;
    const std::string path = waypointsPath(keeping);
    // Taken before the read. If the file changes while it is being read, the stored stamp differs
    // from the next one and the file is read again; a stamp taken afterwards would hide that
    // change.
    const WaypointsStamp now = stampOf(path);
    if (keeping.waypointsRead && now == keeping.waypointsStamp) return true;
    std::string error;
    tracks::GpxDocument document;
    // A missing file is no error: the document stays empty, and the first save creates the file.
    // If a file that was read is removed, the list in memory becomes empty the same way.
    if (now.exists && !tracks::readGpxFile(path.c_str(), &document, &error)) {
        keeping.problems += path + ": " + error + "\n";
        return false;
    }
    keeping.waypoints = std::move(document);
    keeping.waypointsRead = true;
    keeping.waypointsStamp = now;
    return true;
}

// Writes the list in memory as it stands, so callers first pass waypointsReady, change the list,
// and undo the change themselves when this returns false.
bool saveWaypoints(TrackKeeping& keeping) {
    const std::string path = waypointsPath(keeping);
    // The result is not looked at, since the folder mostly exists already; if it could not be
    // made, the save below fails and tells why.
    mkdir(keeping.folder.c_str(), 0755);
    if (tracks::saveGpxFile(path.c_str(), keeping.waypoints) != 0) {
        keeping.problems += path + ": " + std::strerror(errno) + "\n";
        return false;
    }
    // Without the new stamp, the next waypointsReady would take this write for someone else's and
    // read the file again.
    keeping.waypointsStamp = stampOf(path);
    if (keeping.board != nullptr) keeping.board->putLayer(tracks::layerOf(keeping.waypoints, path));
    return true;
}

// The avatar's position as a new waypoint of the folder's waypoints file, named after its number.
void markPosition(TrackKeeping& keeping, const orvik::WaypointPlace* place) {
    // A given place needs no fix, but either way there must be a folder to hold the file.
    if ((place == nullptr && !keeping.hasFix) || keeping.folder.empty()) {
        keeping.problems += "There is no position to mark yet.\n";
        return;
    }
    // Comes before the new mark is added, because a fresh read replaces the whole list.
    if (!waypointsReady(keeping)) return;
    tracks::GpxPoint mark;
    if (place != nullptr) {
        mark.latitude = place->latitude;
        mark.longitude = place->longitude;
    } else {
        // Takes the whole last fix, where a given place brings only its latitude and longitude.
        mark = keeping.lastFix;
    }
    // The count plus one, so it is no lasting identity: with Waypoints 1, 2 and 3, deleting the
    // second makes the next mark "Waypoint 3" again.
    mark.name = "Waypoint " + std::to_string(keeping.waypoints.waypoints.size() + 1);
    keeping.waypoints.waypoints.push_back(mark);
    // Memory must match the file, so a mark that could not be saved is taken back.
    if (!saveWaypoints(keeping)) keeping.waypoints.waypoints.pop_back();
}

// Renames (name) or deletes (null) the waypoint of the index in the waypoints file.
void changeWaypoint(TrackKeeping& keeping, KalmoWord index, const char* name) {
    if (!waypointsReady(keeping)) return;
    std::vector<tracks::GpxPoint>& marks = keeping.waypoints.waypoints;
    // Checked only after waypointsReady, which may have read a shorter list. The negative test
    // comes first because the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= marks.size()) return;
    // A copy of the whole list undoes a rename and a deletion alike if the save fails.
    const std::vector<tracks::GpxPoint> before = marks;
    if (name != nullptr) marks[static_cast<std::size_t>(index)].name = name;
    else marks.erase(marks.begin() + index);
    if (!saveWaypoints(keeping)) marks = before;
}

void showWaypoints(TrackKeeping& keeping) {
    // Forces a read whatever the stamp says, so the list of an earlier folder is not taken for
    // this one's.
    keeping.waypointsRead = false;
    if (waypointsReady(keeping) && keeping.board != nullptr)
        keeping.board->putLayer(tracks::layerOf(keeping.waypoints, waypointsPath(keeping)));
}

// The recording's day file as it is now, with the waypoints, into one file of the user's.
void exportTracks(TrackKeeping& keeping, const std::string& target) {
    tracks::GpxDocument document;
    std::string error;
    const std::string recorded = keeping.recorder ? keeping.recorder->currentFile() : "";
    if (!recorded.empty()) {
        // The day file is read back from disk just below, so the recorder has to write out what it
        // holds first.
        keeping.recorder->saveNow();
        if (!tracks::readGpxFile(recorded.c_str(), &document, &error)) {
            keeping.problems += recorded + ": " + error + "\n";
            return;
        }
    }
    if (!keeping.folder.empty() && !waypointsReady(keeping)) return;
    document.waypoints.insert(document.waypoints.end(), keeping.waypoints.waypoints.begin(),
                              keeping.waypoints.waypoints.end());
    // A track without points is still let through; only a document with neither points nor tracks
    // is refused, before the target is touched.
    if (tracks::pointCount(document) == 0 && document.tracks.empty()) {
        keeping.problems += "There is no track or waypoint to export yet.\n";
        return;
    }
    if (tracks::saveGpxFile(target.c_str(), document) != 0)
        keeping.problems += target + ": " + std::strerror(errno) + "\n";
}

// Switching off finishes the current recording at once. Switching on only sets the flag, and the
// next fix reaches the recorder through recordReceived.
void setRecording(TrackKeeping& keeping, bool on) {
    keeping.recording = on;
    if (!on && keeping.recorder) keeping.recorder->finish();
}

} // namespace

// Null when there is no memory for the object, instead of an exception.
TrackKeeping* makeTrackKeeping() { return new (std::nothrow) TrackKeeping; }

// Takes no lock, so no other thread may still be inside a call with this object. Null is allowed.
void releaseTrackKeeping(TrackKeeping* keeping) { delete keeping; }

// The word is read according to the key: a pointer to a text or a record, a flag, or the
// waypoint's index itself. A null key matches nothing and gives false.
bool putTrackConfig(TrackKeeping& keeping, const char* key, KalmoWord value) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    if (is(key, config::databaseTrailBoard)) {
        keeping.board = reinterpret_cast<tracks::TrailBoard*>(value);
    } else if (is(key, config::databaseReceiverStatus)) {
        keeping.receiverStatus = reinterpret_cast<const nimbra::ReceiverStatusReader*>(value);
        // Passed on to a running recorder, so this key may come before or after the folder. The
        // board has no such step.
        if (keeping.recorder) keeping.recorder->setReceiverStatus(keeping.receiverStatus);
    } else if (is(key, config::databaseTrackFolder)) {
        startRecorder(keeping, reinterpret_cast<const char*>(value));
    } else if (is(key, config::databaseRecordTrack)) {
        setRecording(keeping, value != 0);
    } else if (is(key, config::databaseOpenTrackFile)) {
        if (value != 0) openFile(keeping, reinterpret_cast<const char*>(value), false);
    } else if (is(key, config::databaseCloseTrackFile)) {
        closeFile(keeping, value != 0 ? reinterpret_cast<const char*>(value) : "");
    } else if (is(key, config::databaseTrackProblems)) {
        // Any value clears the problems; reading them does not.
        keeping.problems.clear();
    } else if (is(key, config::databaseMarkPosition)) {
        markPosition(keeping, reinterpret_cast<const orvik::WaypointPlace*>(value));
    } else if (is(key, config::databaseRenameWaypoint)) {
        const auto* rename = reinterpret_cast<const orvik::WaypointRename*>(value);
        if (rename != nullptr && rename->name != nullptr)
            changeWaypoint(keeping, rename->index, rename->name);
    } else if (is(key, config::databaseDeleteWaypoint)) {
        changeWaypoint(keeping, value, nullptr);
    } else if (is(key, config::databaseFinishRecording)) {
        if (keeping.recorder) keeping.recorder->finish();
    } else if (is(key, config::databaseExportTracks)) {
        if (value != 0) exportTracks(keeping, reinterpret_cast<const char*>(value));
    } else {
        return false;
    }
    return true;
}

// The texts are given out as pointers into the TrackKeeping, not as copies. They hold only until
// that string next changes, and the lock no longer guards them once this returns. An empty text is
// answered with 0.
bool getTrackConfig(TrackKeeping& keeping, const char* key, KalmoWord* value) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    if (is(key, config::databaseRecordTrack)) {
        *value = keeping.recording ? 1 : 0;
    } else if (is(key, config::databaseTrackProblems)) {
        // What the recorder met on its own thread comes with the next question.
        const std::string recorded = keeping.recorder ? keeping.recorder->takeProblem() : "";
        if (!recorded.empty()) keeping.problems += "Recording the track: " + recorded + "\n";
        *value =
            keeping.problems.empty() ? 0 : reinterpret_cast<KalmoWord>(keeping.problems.c_str());
    } else if (is(key, config::databaseOpenedTrackFiles)) {
        // Rebuilt for each question, which ends the life of the pointer given out before.
        keeping.openedText.clear();
        for (const std::string& path : keeping.openedFiles) keeping.openedText += path + "\n";
        *value = keeping.openedText.empty()
                     ? 0
                     : reinterpret_cast<KalmoWord>(keeping.openedText.c_str());
    } else if (is(key, config::databaseTrackFile)) {
        keeping.currentFile = keeping.recorder ? keeping.recorder->currentFile() : std::string();
        *value = keeping.currentFile.empty()
                     ? 0
                     : reinterpret_cast<KalmoWord>(keeping.currentFile.c_str());
    } else {
        return false;
    }
    return true;
}

void recordReceived(TrackKeeping& keeping, const nimbra::ReceiverRecord& record) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    tracks::GpxPoint point;
    // Called even while recording is off, so that the last fix stays current and markPosition can
    // still use it.
    const auto outcome = keeping.points.pointOf(record, tracks::systemNowMs(), &point);
    if (outcome == tracks::ReceiverPoints::fix) {
        keeping.hasFix = true;
        keeping.lastFix = point;
    }
    if (!keeping.recording || !keeping.recorder) return;
    // Losing the fix breaks the segment, so the points before and after the gap are not joined.
    // Any other outcome leaves the recorder alone.
    if (outcome == tracks::ReceiverPoints::fix)
        keeping.recorder->append(point, tracks::steadyNowMs());
    else if (outcome == tracks::ReceiverPoints::lostFix) keeping.recorder->breakSegment();
}

std::vector<GpxRowData> gpxRowsOf(TrackKeeping& keeping) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    std::vector<GpxRowData> rows;
    if (waypointsReady(keeping)) {
        const std::string path = waypointsPath(keeping);
        // Counts in file order, the same index that changeWaypoint expects.
        KalmoWord index = 0;
        for (const tracks::GpxPoint& mark : keeping.waypoints.waypoints)
            rows.push_back(
                {gpxRowWaypoint, path, mark.name, index++, true, mark.latitude, mark.longitude});
    }
    for (const std::string& path : keeping.openedFiles) {
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // becomes the name.
        GpxRowData row{gpxRowFile, path, path.substr(path.find_last_of('/') + 1)};
        // A file that did not read, or holds no point, has no entry here and its row keeps
        // hasPlace false.
        for (const auto& [file, first] : keeping.fileStarts) {
            if (file != path) continue;
            row.hasPlace = true;
            row.latitude = first.latitude;
            row.longitude = first.longitude;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The row is a copy from an earlier gpxRowsOf, and the list may have changed since, so its index
// is only a first guess.
void deleteGpxRow(TrackKeeping& keeping, const GpxRowData& row) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    if (row.kind == gpxRowFile) {
        closeFile(keeping, row.path);
        return;
    }
    // The path is compared too, so a row from an earlier folder can't delete a waypoint of the
    // present one.
    if (row.kind != gpxRowWaypoint || row.path != waypointsPath(keeping) ||
        !waypointsReady(keeping))
        return;
    const std::vector<tracks::GpxPoint>& marks = keeping.waypoints.waypoints;
    const auto isRow = [&](std::size_t i) {
        return marks[i].name == row.name && marks[i].latitude == row.latitude &&
               marks[i].longitude == row.longitude;
    };
    auto at = static_cast<std::size_t>(row.index);
    // With A, B, C listed and A deleted since, the row of B has index 1, where C now stands; the
    // search from the start finds B at 0. The row of C has index 2, past the end, and is found at
    // 1.
    if (row.index < 0 || at >= marks.size() || !isRow(at)) {
        at = 0;
        while (at < marks.size() && !isRow(at)) ++at;
    }
    // Gone already, by another hand.
    if (at == marks.size()) return;
    changeWaypoint(keeping, static_cast<KalmoWord>(at), nullptr);
}

void exportGpxRow(TrackKeeping& keeping, const GpxRowData& row, const std::string& target) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    tracks::GpxDocument document;
    // The waypoints come from memory, checked against the file; an opened file is read from disk
    // again, so the export has its present content.
    if (row.kind == gpxRowWaypoint) {
        if (!waypointsReady(keeping)) return;
        document.waypoints = keeping.waypoints.waypoints;
    } else {
        std::string error;
        if (!tracks::readGpxFile(row.path.c_str(), &document, &error)) {
            keeping.problems += row.path + ": " + error + "\n";
            return;
        }
    }
    // Stricter than exportTracks: a document with tracks but no points is refused here.
    if (tracks::pointCount(document) == 0) {
        keeping.problems += "There is nothing to export in " + row.name + ".\n";
        return;
    }
    if (tracks::saveGpxFile(target.c_str(), document) != 0)
        keeping.problems += target + ": " + std::strerror(errno) + "\n";
}

std::string trackSettingsText(TrackKeeping& keeping) {
    std::lock_guard<std::mutex> hold(keeping.lock);
    std::string text;
    // Only "off" is written, as recording is on by default. With recording off and "/a.gpx" open,
    // the result is an empty line, "recordTrack=0" and "gpxFile=/a.gpx".
    if (!keeping.recording) text += std::string(recordOffLine) + "\n";
    for (const std::string& path : keeping.openedFiles) {
        // A path that would split its line is not kept: it would tear the section.
        if (path.find_first_of("\r\n") == std::string::npos) text += openedFilePrefix + path + "\n";
    }
    return text.empty() ? text : "\n" + text;
}

void restoreTrackSettings(TrackKeeping& keeping, const char* sectionText) {
    if (sectionText == nullptr) return;
    const std::string_view section(sectionText);
    // Text that begins with a newline has no maps before it. Otherwise the first empty line is
    // sought: in "map\n\nrecordTrack=0\n" it is found at 3, and the lines start at 5.
    std::size_t at = section.starts_with("\n") ? 0 : section.find("\n\n");
    if (at == std::string_view::npos) return;
    at = section.find_first_not_of('\n', at);
    std::lock_guard<std::mutex> hold(keeping.lock);
    while (at != std::string_view::npos && at < section.size()) {
        std::size_t end = section.find('\n', at);
        if (end == std::string_view::npos) end = section.size();
        const std::string_view line = section.substr(at, end - at);
        // Lines that match neither form are passed over. Without a "recordTrack=0" line, recording
        // stays as it was.
        if (line == recordOffLine) setRecording(keeping, false);
        else if (line.starts_with(openedFilePrefix))
            openFile(keeping, std::string(line.substr(std::strlen(openedFilePrefix))), true);
        // May go one past the end when the last line has no newline; the loop's size test stops it
        // there.
        at = end + 1;
    }
}

} // namespace database
