// Recording the accepted fixes as a GPX track in a folder: one file per UTC day of a
// recording's first point, a journal flushed every few seconds and the GPX file replaced
// whole once a minute and at the end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gpx_document.h"
#include "positioning/receiver_status.h"
#include "trail_board.h"

namespace tracks {

struct RecorderTimings {
    std::int64_t flushMs = 2000;           // journal written and synced at least this often
    std::int64_t rewriteMs = 60000;        // GPX file replaced at least this often
    std::int64_t segmentGapMs = 5 * 60000; // a longer silence starts a new segment
    // The newest point waits this long for more sentences of its fix before it is written.
    std::int64_t holdMs = 1000;
};

class TrackRecorder {
public:
    // folder is made when the first point comes. The board, when given, receives every point.
    explicit TrackRecorder(std::string folder, RecorderTimings timings = {},
                           TrailBoard* board = nullptr);
    ~TrackRecorder();
    TrackRecorder(const TrackRecorder&) = delete;
    TrackRecorder& operator=(const TrackRecorder&) = delete;

    // Journals that an earlier run left behind, folded into their GPX files; the problems of
    // those that could not be, one per line (they stay as they are for a later try).
    std::string recoverJournals();

    // A point with its time. nowMs is a steady clock's reading that tick() uses too. It only
    // keeps the point: the writing is tick()'s, so that whoever delivers fixes never waits
    // for a disk. A point of the same time and place as the one before completes that one
    // (a fix's GGA brings satellites and HDOP, its RMC speed and course).
    void append(const GpxPoint& point, std::int64_t nowMs);
    // Where a point, when it is written, finds the satellites, HDOP, speed and course of its
    // fix: by then every sentence of that fix has been read. Null for none; a status must
    // outlive its use here, so it is set to null before it goes.
    void setReceiverStatus(const nimbra::ReceiverStatusReader* status);
    // The fix was lost: the next point starts a new segment.
    void breakSegment();
    // Writes the journal and the GPX file when they are due.
    void tick(std::int64_t nowMs);
    // Replaces the GPX file now with every point so far.
    void saveNow();
    // Writes everything and ends the recording; the next point begins a new one.
    void finish();

    // tick() from a thread of the recorder's own, once a second, until the recorder goes:
    // with the journal due every 2 s, a fix is on disk at most 3 s after it came. Once a
    // minute it also refreshes the board's history.
    void startClock();

    // The board's earlier tracks become those of the folder's files of the last 24 h before
    // utcNowMs, without the present recording's own, which the board has already:
    // older points drop off, a new day's file comes in. One thread at a time: the clock's once
    // it runs.
    void refreshHistory(std::int64_t utcNowMs);

    // The GPX file of the present recording; empty before its first point.
    std::string currentFile() const;
    // The last problem met while writing, for the user, once; empty when none came since.
    std::string takeProblem();

private:
    void beginRecording(const GpxPoint& first);
    void writeHeld();
    void flushLocked();
    void writeDue(std::int64_t nowMs, std::unique_lock<std::mutex>& hold);
    void rewrite(std::unique_lock<std::mutex>& hold);
    void stopClock();

    std::string folder_;
    RecorderTimings timings_;
    TrailBoard* board_;
    mutable std::mutex lock_;
    std::mutex writing_; // one GPX replacement at a time, outside lock_
    // The file's text: its earlier content and the recording's start, and the recording's
    // points with their segments' ends and starts; the end tags complete it when written.
    std::string head_;
    std::string body_;
    bool havePoint_ = false;
    GpxPoint last_; // the newest point
    // The points of the newest time, not yet in the file's text: the fix's later sentences
    // may still tell more about it.
    std::vector<GpxPoint> held_;
    const nimbra::ReceiverStatusReader* status_ = nullptr;
    std::int64_t heldMs_ = 0;
    std::string path_;
    std::vector<GpxTrack> earlier_; // the tracks of path_ before the present recording's
    int journal_ = -1;
    std::string pending_; // journal lines not yet written
    bool dirty_ = false;  // points the GPX file lacks
    bool newSegment_ = false;
    std::int64_t lastFlushMs_ = 0;
    std::int64_t lastRewriteMs_ = 0;
    std::string problem_;

    // The day files the history was last made from, each with what told it apart (inode,
    // size, time) and its tracks: a file read once is read again only when it changed.
    struct ReadDay {
        std::string path;
        std::string stamp;
        std::vector<GpxTrack> tracks;
    };
    std::vector<ReadDay> readDays_; // the clock thread's

    std::thread clock_;
    std::condition_variable clockWake_;
    bool clockStop_ = false;
};

// Milliseconds of the steady clock.
std::int64_t steadyNowMs();

// "orvik-tracks/2026-12-18.gpx" style file name of a UTC day.
std::string dayFileName(std::int64_t timeMs);

} // namespace tracks
