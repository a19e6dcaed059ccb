// The recorder: points into the journal and the day's GPX file, and onto the trail board.
#include "track_recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gpx_reader.h"
#include "gpx_writer.h"
#include "receiver_points.h"
#include "track_journal.h"

namespace tracks {
namespace {

constexpr std::int64_t dayMs = 86400000;

// Searching from position 1 skips the leading slash, so "/a/b/c" makes /a, then /a/b, and the last
// call makes the whole path. The results of mkdir are ignored because folders already there fail
// too; a folder that really can't be made shows when the journal is opened.
void makeFolders(const std::string& path) {
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A write may take only part of the text or be interrupted by a signal, so the loop goes on from
// what was taken.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Compares exactly, without tolerance: a fix the smallest step away counts as a point of its own.
bool samePlaceAndTime(const GpxPoint& a, const GpxPoint& b) {
    return a.timeMs == b.timeMs && a.latitude == b.latitude && a.longitude == b.longitude;
}

// What the later sentence of a fix adds to what the earlier ones said.
void complete(GpxPoint& point, const GpxPoint& more) {
    // Elevation has a flag of its own; the four fields below use a negative number for unknown. A
    // value already there is kept, so the first sentence to give one wins.
    if (!point.hasElevation && more.hasElevation) {
        point.hasElevation = true;
        point.elevation = more.elevation;
    }
    if (point.satellites < 0) point.satellites = more.satellites;
    if (point.hdop < 0) point.hdop = more.hdop;
    if (point.speed < 0) point.speed = more.speed;
    if (point.course < 0) point.course = more.course;
}

} // namespace

// The steady clock doesn't jump when the system time is set. Its numbers are only good for
// differences, not as dates.
std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The first ten characters of the UTC text are the date: 1798064652000 gives "2026-12-23.gpx".
std::string dayFileName(std::int64_t timeMs) { return utcTimeText(timeMs).substr(0, 10) + ".gpx"; }

// An appended point waits in held_, then goes as GPX text into body_ and as a journal line into
// pending_. A flush moves pending_ to the journal, and a rewrite saves head_, body_ and the
// closing tags as the GPX file. A non-empty path_ means a recording is running.
TrackRecorder::TrackRecorder(std::string folder, RecorderTimings timings, TrailBoard* board)
    : folder_(std::move(folder)), timings_(timings), board_(board) {}

// The clock thread uses this object's members, so it is joined before the last save and before
// they are destroyed.
TrackRecorder::~TrackRecorder() {
    stopClock();
    finish();
}

// Call it before the first append: it folds every journal in the folder and would take a running
// recording's too. A missing folder has nothing to recover and is no problem.
std::string TrackRecorder::recoverJournals() {
    std::string problems;
    DIR* directory = opendir(folder_.c_str());
    if (directory == nullptr) return problems;
    std::vector<std::string> journals;
    while (const dirent* entry = readdir(directory)) {
        std::string gpxPath;
        const std::string path = folder_ + "/" + entry->d_name;
        if (gpxPathOfJournal(path, &gpxPath)) journals.push_back(path);
    }
    closedir(directory);
    // Folding replaces and removes files in this same folder, so the paths are collected before
    // the first one is touched.
    for (const std::string& journal : journals) {
        std::string error;
        if (!foldJournalFile(journal, &error)) problems += error + "\n";
    }
    return problems;
}

void TrackRecorder::beginRecording(const GpxPoint& first) {
    makeFolders(folder_);
    const std::string day = dayFileName(first.timeMs);
    // A day's file that does not read is someone else's to repair: the recording goes beside
    // it rather than over it.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        // The second attempt on the 23rd gives "2026-12-23-2.gpx"; substr drops the ".gpx" of the
        // plain name first.
        const std::string name =
            attempt == 1 ? day : day.substr(0, 10) + "-" + std::to_string(attempt) + ".gpx";
        const std::string path = folder_ + "/" + name;
        // A journal still here holds points not yet folded, and O_TRUNC below would empty it, so
        // its name is passed over.
        if (exists(journalPathFor(path))) continue;
        GpxDocument earlier;
        std::string error;
        if (exists(path) && !readGpxFile(path.c_str(), &earlier, &error)) continue;
        const int journal = open(journalPathFor(path).c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        // path_ stays empty, so this point is dropped and the next append tries again.
        if (journal < 0) {
            problem_ = journalPathFor(path) + ": " + std::strerror(errno);
            return;
        }
        path_ = path;
        journal_ = journal;
        // The count of earlier tracks is the index the new track gets in the file; folding keeps
        // the tracks before it and replaces the rest.
        pending_ = journalStartLine(earlier.tracks.size());
        earlier_ = earlier.tracks;
        // The file's text is kept as it grows: a rewrite then formats nothing twice.
        head_ = gpxHead();
        appendDocumentBody(head_, earlier);
        appendTrackStart(head_, recordedTrackName(first));
        head_ += segmentStart;
        body_.clear();
        havePoint_ = false;
        held_.clear();
        newSegment_ = false;
        return;
    }
}

void TrackRecorder::append(const GpxPoint& point, std::int64_t nowMs) {
    std::unique_lock<std::mutex> hold(lock_);
    bool newLine = false;
    if (path_.empty()) {
        beginRecording(point);
        if (path_.empty()) return;
        lastFlushMs_ = lastRewriteMs_ = nowMs;
        newLine = true;
    }
    if (havePoint_) {
        // While held_ isn't empty its last point is last_, so the other sentence of the fix
        // completes it there. Once written it can't change, and the repeat is dropped. Returning
        // here leaves a requested segment break for the next different point.
        if (samePlaceAndTime(last_, point)) {
            if (!held_.empty()) complete(held_.back(), point);
            return;
        }
        // A new time means the earlier fix is over. Points of the same time but another place go
        // on waiting together.
        if (!held_.empty() && held_.back().timeMs != point.timeMs) writeHeld();
        // A gap of exactly segmentGapMs stays in the segment: with five minutes, 300000 ms goes on
        // and 300001 ms breaks. A time that runs backwards gives a negative gap and doesn't break.
        if (newSegment_ || point.timeMs - last_.timeMs > timings_.segmentGapMs) {
            // Waiting points belong to the old segment, so they must be written before its end
            // goes into body_ and the segment line into pending_.
            writeHeld();
            body_ += segmentEnd;
            body_ += segmentStart;
            pending_ += journalSegmentLine();
            newLine = true;
        }
    }
    newSegment_ = false;
    havePoint_ = true;
    last_ = point;
    // The wait counts from the first point held, so later ones don't prolong it.
    if (held_.empty()) heldMs_ = nowMs;
    held_.push_back(point);
    dirty_ = true;
    if (board_ != nullptr) board_->appendRecorded(point, newLine);
}

void TrackRecorder::setReceiverStatus(const nimbra::ReceiverStatusReader* status) {
    std::lock_guard<std::mutex> hold(lock_);
    // The waiting point still asks the status it came with.
    writeHeld();
    status_ = status;
}

// The caller holds lock_. Each point goes to body_ and pending_ together, which keeps the file and
// the journal in the same order.
void TrackRecorder::writeHeld() {
    for (GpxPoint& point : held_) {
        addFixDetails(status_, &point);
        appendTrackPoint(body_, point);
        pending_ += journalPointLine(point);
    }
    held_.clear();
}

// Only sets a flag; the next new point opens the segment, so a break at the end of a recording
// leaves no empty one.
void TrackRecorder::breakSegment() {
    std::lock_guard<std::mutex> hold(lock_);
    newSegment_ = true;
}

// The caller holds lock_. fdatasync makes the system put the lines on the disk rather than only in
// its cache.
void TrackRecorder::flushLocked() {
    if (journal_ < 0 || pending_.empty()) return;
    if (!writeAll(journal_, pending_) || fdatasync(journal_) != 0) {
        problem_ = journalPathFor(path_) + ": " + std::strerror(errno);
    }
    pending_.clear();
}

// The GPX file is replaced outside the recorder's lock, so that points keep coming while it
// is written; the journal has every point the new file holds before the file is replaced.
void TrackRecorder::rewrite(std::unique_lock<std::mutex>& hold) {
    writeHeld();
    flushLocked();
    if (!dirty_ || path_.empty()) return;
    std::string text;
    text.reserve(head_.size() + body_.size() + 64);
    text += head_;
    text += body_;
    text += segmentEnd;
    text += trackEnd;
    text += gpxTail;
    const std::string path = path_;
    // Cleared before the lock is released, so a point appended during the save sets it again and
    // the next rewrite takes it in.
    dirty_ = false;
    // Taken while lock_ is still held, so saves happen in the order their texts were made and an
    // older text can't replace a newer one. It is released before lock_ is taken again; otherwise
    // a thread holding lock_ and waiting here would deadlock with this one.
    std::unique_lock<std::mutex> writing(writing_);
    hold.unlock();
    const bool saved = saveGpxText(path.c_str(), text) == 0;
    // Kept at once, since later calls may change errno.
    const int cause = errno;
    writing.unlock();
    hold.lock();
    if (!saved) {
        problem_ = path + ": " + std::strerror(cause);
        dirty_ = true;
    }
}

void TrackRecorder::tick(std::int64_t nowMs) {
    std::unique_lock<std::mutex> hold(lock_);
    writeDue(nowMs, hold);
}

void TrackRecorder::writeDue(std::int64_t nowMs, std::unique_lock<std::mutex>& hold) {
    // Done before the flush, so points whose wait has just ended go out with it.
    if (!held_.empty() && nowMs - heldMs_ >= timings_.holdMs) writeHeld();
    if (nowMs - lastFlushMs_ >= timings_.flushMs) {
        flushLocked();
        lastFlushMs_ = nowMs;
    }
    if (nowMs - lastRewriteMs_ >= timings_.rewriteMs) {
        // Set before the rewrite, which releases the lock: a tick from another thread meanwhile
        // would otherwise find it due again.
        lastRewriteMs_ = nowMs;
        rewrite(hold);
    }
}

void TrackRecorder::saveNow() {
    std::unique_lock<std::mutex> hold(lock_);
    rewrite(hold);
}

void TrackRecorder::finish() {
    std::unique_lock<std::mutex> hold(lock_);
    // Makes a second call harmless, as when the destructor follows an explicit finish.
    if (path_.empty()) return;
    rewrite(hold);
    // The finished track is history now: a refresh finds it in its file.
    if (board_ != nullptr) board_->retireRecorded();
    close(journal_);
    // A file that could not be written keeps its journal for the next start to fold.
    if (!dirty_) unlink(journalPathFor(path_).c_str());
    journal_ = -1;
    path_.clear();
    head_.clear();
    body_.clear();
    pending_.clear();
}

void TrackRecorder::startClock() {
    std::lock_guard<std::mutex> hold(lock_);
    if (clock_.joinable()) return;
    clockStop_ = false;
    clock_ = std::thread([this] {
        std::unique_lock<std::mutex> wait(lock_);
        std::int64_t lastHistoryMs = steadyNowMs();
        while (!clockStop_) {
            clockWake_.wait_for(wait, std::chrono::seconds(1));
            if (clockStop_) break;
            // tick and refreshHistory lock lock_ themselves, and a std::mutex can't be locked
            // twice by one thread.
            wait.unlock();
            const std::int64_t now = steadyNowMs();
            tick(now);
            if (now - lastHistoryMs >= timings_.rewriteMs) {
                lastHistoryMs = now;
                refreshHistory(systemNowMs());
            }
            wait.lock();
        }
    });
}

// Files are read without lock_, so points keep coming meanwhile. readDays_ is used outside the
// lock too, so calls must not overlap.
void TrackRecorder::refreshHistory(std::int64_t utcNowMs) {
    if (board_ == nullptr) return;
    std::string recording;
    std::vector<GpxTrack> earlier;
    {
        std::lock_guard<std::mutex> hold(lock_);
        recording = path_;
        if (!recording.empty()) earlier = earlier_;
    }
    // At 22:54 on the 23rd the window opens at 22:54 on the 22nd, and files of the 21st, 22nd and
    // 23rd are looked at.
    const std::int64_t since = utcNowMs - dayMs;
    // A file is named by its first point's day, and its recording may run into the next.
    const std::string days[] = {dayFileName(since - dayMs).substr(0, 10),
                                dayFileName(since).substr(0, 10),
                                dayFileName(utcNowMs).substr(0, 10)};
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder_.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            for (const std::string& day : days) {
                // The prefix also takes in names such as "2026-12-23-2.gpx"; the ending keeps out
                // the journals.
                if (name.starts_with(day) && name.ends_with(".gpx")) names.push_back(name);
            }
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    GpxDocument recent;
    std::vector<ReadDay> read;
    for (const std::string& name : names) {
        const std::string path = folder_ + "/" + name;
        std::vector<GpxTrack> tracks;
        if (path == recording) {
            // The present recording's own track is on the board already.
            tracks = earlier;
        } else {
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) continue;
            // A file replaced or changed gets another inode, size or time; with the same stamp its
            // tracks are reused without parsing.
            const std::string stamp =
                std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
            const auto known = std::find_if(readDays_.begin(), readDays_.end(),
                                            [&](const ReadDay& day) { return day.path == path; });
            if (known != readDays_.end() && known->stamp == stamp) {
                tracks = known->tracks;
            } else {
                GpxDocument document;
                std::string error;
                if (!readGpxFile(path.c_str(), &document, &error)) continue;
                tracks = std::move(document.tracks);
            }
            // Stored before the trimming below, so the kept copy has all the file's points
            // whatever the window of a later refresh.
            read.push_back({path, stamp, tracks});
        }
        for (GpxTrack& track : tracks) {
            for (GpxSegment& segment : track.segments) {
                // A point exactly 24 h old stays, and so does one without a time.
                std::erase_if(segment.points, [since](const GpxPoint& point) {
                    return point.hasTime && point.timeMs < since;
                });
            }
            recent.tracks.push_back(std::move(track));
        }
    }
    // Only files met in this refresh are carried over, so days that left the window don't pile up
    // in memory.
    readDays_ = std::move(read);
    board_->setHistory(layerOf(recent, std::string()));
}

void TrackRecorder::stopClock() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock, so the clock thread can't miss it between its check and its wait.
        // The join comes after the lock is released, because the thread needs it to leave its
        // loop.
        clockStop_ = true;
    }
    clockWake_.notify_all();
    if (clock_.joinable()) clock_.join();
}

std::string TrackRecorder::currentFile() const {
    std::lock_guard<std::mutex> hold(lock_);
    return path_;
}

std::string TrackRecorder::takeProblem() {
    std::lock_guard<std::mutex> hold(lock_);
    std::string problem;
    // The swap empties problem_, so each problem is told once; a newer one replaces one not yet
    // taken.
    problem.swap(problem_);
    return problem;
}

} // namespace tracks
