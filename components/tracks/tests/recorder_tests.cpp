// The recorder: the day's file by the first point's UTC date, new segments after a silence or a
// lost fix, earlier tracks of the day kept, and a journal left behind folded at the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "gpx_reader.h"
#include "gpx_schema.h"
#include "gpx_writer.h"
#include "removed_at_exit.h"
#include "track_journal.h"
#include "track_recorder.h"
#include "trail_board.h"

namespace {

using namespace tracks;

// Drives TrackRecorder with invented fixes and checks the GPX files and journals it leaves on
// disk. Fixes carry their own UTC times, while append and tick take a separate clock value, so the
// tests move time forward without waiting. Results are parsed and validated through readBack, or
// compared as raw text where the exact bytes matter. The last test needs no recorder and hands
// journal text straight to foldJournal.
constexpr std::int64_t second = 1000;
// About an hour and 36 minutes before midnight UTC, so a fix two hours later falls on the 24th.
constexpr std::int64_t start = 1798064652000; // 2026-12-23T22:24:12Z

GpxPoint fixAt(std::int64_t timeMs, double latitude) {
    GpxPoint point;
    point.latitude = latitude;
    point.longitude = 8.5;
    point.hasTime = true;
    point.timeMs = timeMs;
    return point;
}

// A file that fails to load is reported here, and the count checks of the caller then fail as
// well, because readGpx leaves the document empty.
GpxDocument readBack(const std::string& path) {
    GpxDocument document;
    std::string error;
    EXPECT_TRUE(readGpxFile(path.c_str(), &document, &error)) << path << ": " << error;
    std::string report;
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(path, &report)) << report;
    return document;
}

std::vector<std::size_t> segmentSizes(const GpxTrack& track) {
    std::vector<std::size_t> sizes;
    for (const GpxSegment& segment : track.segments) sizes.push_back(segment.points.size());
    return sizes;
}

// The fixes lie at 0 s, 300 s, 300 s again, 600.001 s and 601.001 s. The repeat is dropped, the
// extra millisecond opens the second segment and breakSegment the third, which gives sizes 2, 1,
// 1.
TEST(TrackRecorder, SegmentsBreakAfterFiveMinutesOrALostFix) {
    // The subfolder does not exist yet, so the recorder has to create it.
    const std::string folder = orvik_test::folderRemovedAtExit("recorder") + "/orvik-tracks";
    TrackRecorder recorder(folder);
    std::int64_t t = start;
    recorder.append(fixAt(t, 1), 0);
    recorder.append(fixAt(t += 5 * 60 * second, 2), 1); // exactly five minutes: same segment
    recorder.append(fixAt(t, 2), 1);                    // the same fix again is left out
    // The clock argument moves by just 1 here, so the break must come from the gap between the
    // fixes' own times.
    recorder.append(fixAt(t += 5 * 60 * second + 1, 3), 2);
    recorder.breakSegment();
    recorder.append(fixAt(t += second, 4), 3);
    EXPECT_EQ(recorder.currentFile(), folder + "/2026-12-23.gpx");
    recorder.finish();

    const GpxDocument document = readBack(folder + "/2026-12-23.gpx");
    ASSERT_EQ(document.tracks.size(), 1u);
    EXPECT_EQ(segmentSizes(document.tracks[0]), (std::vector<std::size_t>{2, 1, 1}));
    EXPECT_EQ(document.tracks[0].name, "Track of 2026-12-23T22:24 UTC");
    struct stat info {};
    EXPECT_NE(stat(journalPathFor(folder + "/2026-12-23.gpx").c_str(), &info), 0)
        << "a finished recording leaves no journal";
}

TEST(TrackRecorder, FileIsNamedByTheFirstPointsDayAndKeepsTheDaysEarlierTracks) {
    const std::string folder = orvik_test::folderRemovedAtExit("recorder");
    for (int run = 0; run < 2; ++run) {
        // No finish call follows: the destructor at the end of each pass completes the recording,
        // and the second pass then meets the first one's file.
        TrackRecorder recorder(folder);
        // Both recordings begin on the 23rd and run past midnight UTC.
        const std::int64_t first = start + run * 60 * second;
        recorder.append(fixAt(first, 1), 0);
        recorder.append(fixAt(first + 2 * 3600 * second, 2), 1);
    }
    const GpxDocument document = readBack(folder + "/2026-12-23.gpx");
    ASSERT_EQ(document.tracks.size(), 2u);
    // The two fixes of a run are two hours apart, hence two segments of one point each.
    EXPECT_EQ(segmentSizes(document.tracks[0]), (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(segmentSizes(document.tracks[1]), (std::vector<std::size_t>{1, 1}));
    struct stat info {};
    EXPECT_NE(stat((folder + "/2026-12-24.gpx").c_str(), &info), 0);
}

TEST(TrackRecorder, AnUnreadableDaysFileIsLeftAloneAndTheRecordingGoesBesideIt) {
    const std::string folder = orvik_test::folderRemovedAtExit("recorder");
    const std::string damaged = folder + "/2026-12-23.gpx";
    std::FILE* file = std::fopen(damaged.c_str(), "w");
    // The text stops inside an attribute, so the reader refuses the file and its tracks cannot be
    // carried over.
    std::fputs("<gpx><trk><trkseg><trkpt lat=", file);
    std::fclose(file);
    {
        TrackRecorder recorder(folder);
        recorder.append(fixAt(start, 1), 0);
        EXPECT_EQ(recorder.currentFile(), folder + "/2026-12-23-2.gpx");
    }
    EXPECT_EQ(tracks_test::readWhole(damaged), "<gpx><trk><trkseg><trkpt lat=");
    EXPECT_EQ(pointCount(readBack(folder + "/2026-12-23-2.gpx")), 1u);
}

TEST(TrackRecorder, JournalIsFlushedOnTimeAndFileRewrittenEachMinute) {
    const std::string folder = orvik_test::folderRemovedAtExit("recorder");
    const std::string path = folder + "/2026-12-23.gpx";
    auto recorder = std::make_unique<TrackRecorder>(folder);
    std::int64_t now = 0;
    for (int i = 0; i < 10; ++i) recorder->append(fixAt(start + i * 100, 1 + i * 1e-5), now += 100);
    EXPECT_EQ(tracks_test::readWhole(journalPathFor(path)), "")
        << "within the first two seconds nothing is due";
    recorder->append(fixAt(start + 2000, 2), now += 2000);
    recorder->tick(now);
    GpxDocument journalled;
    ASSERT_TRUE(foldJournal(tracks_test::readWhole(journalPathFor(path)), &journalled));
    EXPECT_EQ(pointCount(journalled), 10u) << "the newest point waits for the rest of its fix";
    recorder->tick(now += 2000);
    ASSERT_TRUE(foldJournal(tracks_test::readWhole(journalPathFor(path)), &journalled));
    EXPECT_EQ(pointCount(journalled), 11u) << "and is written once its wait is over";
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0) << "the file waits for its minute";
    recorder->tick(now += 60 * second);
    EXPECT_EQ(pointCount(readBack(path)), 11u);
    recorder->append(fixAt(start + 64 * second, 3), now += 2000);
    recorder->tick(now += 2000); // in the journal only
    // What a killed program leaves: the journal and the file as they are now.
    const std::string journal = tracks_test::readWhole(journalPathFor(path));
    const std::string file = tracks_test::readWhole(path);
    recorder.reset();
    tracks_test::writeWhole(journalPathFor(path), journal);
    tracks_test::writeWhole(path, file);

    // The next start folds what the journal has into the file.
    TrackRecorder next(folder);
    EXPECT_EQ(next.recoverJournals(), "");
    EXPECT_NE(stat(journalPathFor(path).c_str(), &info), 0);
    EXPECT_EQ(pointCount(readBack(path)), 12u);
}

// A fix's GGA (satellites, HDOP, elevation) and RMC (speed, course) come as two points of one
// time and place: the file holds one point with all of it, whichever came first, as long as
// the later one came within the wait; one that comes after the point was written adds nothing.
TEST(TrackRecorder, TheSentencesOfOneFixMakeOnePoint) {
    const std::string folder = orvik_test::folderRemovedAtExit("recorder");
    TrackRecorder recorder(folder);
    GpxPoint gga = fixAt(start, 1);
    gga.satellites = 7;
    gga.hdop = 1.2;
    gga.hasElevation = true;
    gga.elevation = 512.5;
    GpxPoint rmc = fixAt(start, 1);
    rmc.speed = 3.5;
    rmc.course = 271.25;
    recorder.append(gga, 0);
    recorder.append(rmc, 300);
    GpxPoint second = fixAt(start + 1000, 2);
    second.speed = 4;
    GpxPoint secondGga = second;
    secondGga.speed = -1;
    secondGga.satellites = 9;
    recorder.append(second, 1000);
    recorder.append(secondGga, 1500);
    GpxPoint third = fixAt(start + 2000, 3);
    recorder.append(third, 2000);
    recorder.tick(3000);
    GpxPoint late = third;
    late.satellites = 5;
    recorder.append(late, 3100);
    recorder.finish();

    const GpxDocument document = readBack(folder + "/2026-12-23.gpx");
    ASSERT_EQ(document.tracks.size(), 1u);
    ASSERT_EQ(segmentSizes(document.tracks[0]), (std::vector<std::size_t>{3}));
    const std::vector<GpxPoint>& points = document.tracks[0].segments[0].points;
    EXPECT_EQ(points[0].satellites, 7);
    EXPECT_DOUBLE_EQ(points[0].hdop, 1.2);
    EXPECT_DOUBLE_EQ(points[0].elevation, 512.5);
    EXPECT_DOUBLE_EQ(points[0].speed, 3.5);
    EXPECT_DOUBLE_EQ(points[0].course, 271.25);
    EXPECT_EQ(points[1].satellites, 9);
    EXPECT_DOUBLE_EQ(points[1].speed, 4);
    EXPECT_LT(points[1].course, 0) << "no sentence gave it";
    EXPECT_EQ(points[2].satellites, -1) << "written a second after it came, before the late one";
}

// The points of the board's history, and of its recording.
std::pair<std::size_t, std::size_t> boardPoints(const TrailBoard& board) {
    std::vector<std::size_t> counts;
    board.visit([&](const TrailLayer& layer) {
        std::size_t n = 0;
        for (const TrailLine& line : layer.lines) n += line.points.size();
        counts.push_back(n);
    });
    return {counts.at(0), counts.at(1)};
}

GpxDocument trackOf(std::int64_t from, int points, std::int64_t every) {
    GpxDocument document;
    document.tracks.emplace_back();
    document.tracks[0].segments.emplace_back();
    for (int i = 0; i < points; ++i)
        document.tracks[0].segments[0].points.push_back(fixAt(from + i * every, 1 + i * 1e-4));
    return document;
}

// The history is the last 24 h whenever it is refreshed: older points leave, a day's file that
// appears comes in, and the recording is not drawn twice, neither while it runs nor after.
TEST(TrackRecorder, TheHistoryFollowsTheClockAndTheFolder) {
    const std::string folder = orvik_test::folderRemovedAtExit("recorder");
    constexpr std::int64_t hour = 3600 * second;
    const std::int64_t yesterday = start - 24 * hour; // 2026-12-22T22:24:12Z
    // Ten points an hour apart from the 22nd at 22:24 into the 23rd.
    ASSERT_EQ(saveGpxFile((folder + "/2026-12-22.gpx").c_str(), trackOf(yesterday, 10, hour)), 0);
    TrailBoard board;
    TrackRecorder recorder(folder, {}, &board);
    recorder.refreshHistory(start + hour / 2);
    EXPECT_EQ(boardPoints(board), std::make_pair(std::size_t{9}, std::size_t{0}));
    recorder.refreshHistory(start + 5 * hour + hour / 2);
    EXPECT_EQ(boardPoints(board).first, 4u)
        << "the points before 2026-12-23T03:54, in the file of the 22nd, are gone";

    recorder.append(fixAt(start + 6 * hour, 5), 0);
    recorder.append(fixAt(start + 6 * hour + second, 5.001), 1000);
    recorder.saveNow();
    ASSERT_EQ(
        saveGpxFile((folder + "/2026-12-23-2.gpx").c_str(), trackOf(start + 4 * hour, 3, second)),
        0);
    recorder.refreshHistory(start + 6 * hour + hour / 2);
    EXPECT_EQ(boardPoints(board), std::make_pair(std::size_t{3 + 3}, std::size_t{2}))
        << "yesterday's last three, the new file's three, and the recording on its own";
    recorder.finish();
    EXPECT_EQ(boardPoints(board), std::make_pair(std::size_t{8}, std::size_t{0}));
    recorder.refreshHistory(start + 6 * hour + hour / 2);
    EXPECT_EQ(boardPoints(board), std::make_pair(std::size_t{8}, std::size_t{0}));
    recorder.refreshHistory(start + 48 * hour);
    EXPECT_EQ(boardPoints(board).first, 0u);
}

} // namespace

namespace {

// The parent path is a regular file, so no folder can be created below it. The recorder reports
// this through takeProblem, which hands the message over once and is empty afterwards.
TEST(TrackRecorder, AFolderThatCannotBeMadeIsAProblemToldOnce) {
    const std::string scratch = orvik_test::folderRemovedAtExit("recorder");
    tracks_test::writeWhole(scratch + "/not-a-folder", "a file where the folder would be");
    tracks::TrackRecorder recorder(scratch + "/not-a-folder/orvik-tracks");
    recorder.append(fixAt(start, 1), 0);
    EXPECT_EQ(recorder.currentFile(), "");
    const std::string problem = recorder.takeProblem();
    EXPECT_NE(problem.find("not-a-folder/orvik-tracks/2026-12-23.gpx.journal"), std::string::npos)
        << problem;
    EXPECT_EQ(recorder.takeProblem(), "");
}

} // namespace

namespace {

// A journal is read up to its first line that is cut or damaged: what follows it is left out,
// and what is kept always writes as GPX the reader takes back.
TEST(TrackJournal, FoldingStopsAtTheFirstDamagedLine) {
    // Time, latitude, longitude and elevation, then four unknown values as dashes. The space
    // before the line end makes the empty closing field.
    const std::string good = "P 1714540200000 46.400000000 8.200000000 1500.500 - - - - \n";
    const struct {
        const char* what;
        std::string line;
    } damaged[] = {
        {"cut short", "P 1714540260250 46.41"},
        {"latitude past the pole", "P 1714540260250 406.4 8.2 - - - - - \n"},
        {"a year past 9999", "P 171454017145402000 46.4 8.2 - - - - - \n"},
        {"not a number", "P 1714540260250 46.4 inf - - - - - \n"},
        {"a field too many", "P 1714540260250 46.4 8.2 - - - - - - \n"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        GpxDocument document;
        // An intact line follows the damaged one, so a count of 1 shows that folding stops and
        // does not skip. The cut line has no line end and runs into that next line, giving 12
        // fields where 10 are required.
        ASSERT_TRUE(foldJournal("T 0\n" + good + d.line + good, &document));
        EXPECT_EQ(pointCount(document), 1u);
        GpxDocument again;
        std::string error;
        const std::string text = gpxText(document);
        EXPECT_TRUE(readGpx(text.data(), text.size(), &again, &error)) << error;
    }
}

} // namespace
