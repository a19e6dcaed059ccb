// The Database's tracks: piped fixes recorded into the folder and onto the board, the switch
// and opened files kept after the maps, and a section without tracks unchanged.
#include <string>

#include "database_fixture.h"
#include "gpx_reader.h"
#include "gpx_schema.h"
#include "gpx_writer.h"
#include "orvik/config_keys.h"
#include "trail_board.h"

namespace database_tests {
namespace {

namespace config = orvik::config;

// Settings travel as one KalmoWord, so a pointer is passed as its integer value. What it points to
// must live as long as the receiver uses it; the trail board is kept beyond the call.
KalmoWord word(const void* value) { return reinterpret_cast<KalmoWord>(value); }

// Line points and single marks go into one sum, so three recorded fixes and two waypoints count as
// 5.
std::size_t boardPoints(const tracks::TrailBoard& board) {
    std::size_t count = 0;
    board.visit([&](const tracks::TrailLayer& layer) {
        for (const tracks::TrailLine& line : layer.lines) count += line.points.size();
        count += layer.marks.size();
    });
    return count;
}

// Coordinates count in steps of 1/2^54 degree, so the longitude given here reads back as 1.0. The
// date is the same for each fix, which keeps them in one day file, 2026-12-23.gpx.
ReceiverRecord fixAt(int second, std::int64_t latitude) {
    ReceiverRecord record = positionRecord(7, std::int64_t{1} << 54, latitude);
    record.time = CalendarTime{2026, 12, 0, 23, 10, 0, static_cast<std::uint16_t>(second), 0};
    return record;
}

TEST_F(DatabaseTest, PipedFixesAreRecordedUntilTheSwitchIsOffAndMarkedAsWaypoints) {
    startDatabase();
    tracks::TrailBoard board;
    const std::string folder = scratch + "/orvik-tracks";
    // The board comes before the folder, because putting the folder builds the recorder with the
    // board known at that moment.
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrailBoard, word(&board)), 0);
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrackFolder, word(folder.c_str())), 0);
    EXPECT_EQ(standIn->getConfig(database, config::databaseRecordTrack), 1) << "on by default";
    for (int second = 0; second < 3; ++second) {
        // The stored latitude grows southward, so the minus sign makes it north: the three fixes
        // read back as 50, 51 and 52 degrees.
        const ReceiverRecord fix = fixAt(second, -(std::int64_t{1} << 54) * (50 + second));
        ASSERT_EQ(source->pipe(&fix, sizeof fix), 0);
    }
    // The text belongs to the Database and is rebuilt when the same key is asked again, so it is
    // compared right away and not kept.
    const auto* file =
        reinterpret_cast<const char*>(standIn->getConfig(database, config::databaseTrackFile));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file), folder + "/2026-12-23.gpx");
    EXPECT_EQ(boardPoints(board), 3u);

    // The last fix marked, twice: waypoints numbered in the folder's waypoints file.
    for (int mark = 0; mark < 2; ++mark)
        ASSERT_EQ(standIn->putConfig(database, config::databaseMarkPosition, 0), 0);
    tracks::GpxDocument marks;
    std::string markError;
    ASSERT_TRUE(tracks::readGpxFile((folder + "/waypoints.gpx").c_str(), &marks, &markError))
        << markError;
    ASSERT_EQ(marks.waypoints.size(), 2u);
    // The number is the count of waypoints already in the file plus one, so the second mark gets 1
    // + 1.
    EXPECT_EQ(marks.waypoints[1].name, "Waypoint 2");
    EXPECT_DOUBLE_EQ(marks.waypoints[1].latitude, 52.0);
    EXPECT_DOUBLE_EQ(marks.waypoints[1].longitude, 1.0);
    // Three track points and two marks. Were the waypoints added as a further layer at each mark
    // and not replaced, the sum would be 3 + 1 + 2 = 6.
    EXPECT_EQ(boardPoints(board), 5u);

    // Exported while recording: the track so far and the waypoints, in a file of the user's.
    const std::string exported = scratch + "/exported.gpx";
    // The recording goes on during the export, so the recorder has to write out its points before
    // its file is read.
    ASSERT_EQ(standIn->putConfig(database, config::databaseExportTracks, word(exported.c_str())),
              0);
    tracks::GpxDocument both;
    ASSERT_TRUE(tracks::readGpxFile(exported.c_str(), &both, &markError)) << markError;
    EXPECT_EQ(both.waypoints.size(), 2u);
    ASSERT_EQ(both.tracks.size(), 1u);
    // pointCount includes waypoints: three track points and two marks.
    EXPECT_EQ(tracks::pointCount(both), 5u);
    std::string report;
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(exported, &report)) << report;
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(folder + "/waypoints.gpx", &report)) << report;

    // Switching off finishes the recording. The next fix is still accepted by pipe, but it reaches
    // neither the file nor the board, so both counts below stay as they were.
    ASSERT_EQ(standIn->putConfig(database, config::databaseRecordTrack, 0), 0);
    const ReceiverRecord ignored = fixAt(5, 0);
    ASSERT_EQ(source->pipe(&ignored, sizeof ignored), 0);
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile((folder + "/2026-12-23.gpx").c_str(), &document, &error))
        << error << ": switched off, the recording is written whole";
    ASSERT_EQ(document.tracks.size(), 1u);
    ASSERT_EQ(document.tracks[0].segments.size(), 1u);
    ASSERT_EQ(document.tracks[0].segments[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(document.tracks[0].segments[0].points[2].latitude, 52.0);
    EXPECT_DOUBLE_EQ(document.tracks[0].segments[0].points[2].longitude, 1.0);
    EXPECT_EQ(boardPoints(board), 5u);
    standIn->putConfig(database, config::databaseTrailBoard, 0);
}

// The test goes round once: defaults, changed settings, saving, a restart, restoring and saving
// again.
TEST_F(DatabaseTest, TrackSettingsFollowTheMapsAndReadBack) {
    startDatabase();
    tracks::TrailBoard board;
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrailBoard, word(&board)), 0);
    // The value 0 names no place, so the last fix would be marked, and none has come. The call
    // still returns 0; the reason is found in the problems text.
    ASSERT_EQ(standIn->putConfig(database, config::databaseMarkPosition, 0), 0);
    const auto* noFix =
        reinterpret_cast<const char*>(standIn->getConfig(database, config::databaseTrackProblems));
    ASSERT_NE(noFix, nullptr);
    EXPECT_STREQ(noFix, "There is no position to mark yet.\n");
    // Putting this key empties the problems whatever the value is, so the text searched later
    // holds only what came after.
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrackProblems, 0), 0);
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    // The length is given explicitly because a plain "\0" literal would be compared as an empty
    // text.
    EXPECT_EQ(bytes, std::string(1, '\0')) << "nothing of the tracks while they are as at first";

    tracks::GpxDocument opened;
    opened.waypoints.push_back(tracks::GpxPoint{});
    opened.waypoints.back().name = "Cairn";
    const std::string path = scratch + "/walk.gpx";
    ASSERT_EQ(tracks::saveGpxFile(path.c_str(), opened), 0);
    const std::string missing = scratch + "/not-there.gpx";
    ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(path.c_str())), 0);
    // A file that cannot be opened does not make the setting fail. It is reported in the problems
    // and left out of the list of opened files.
    ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(missing.c_str())),
              0);
    const auto* problems =
        reinterpret_cast<const char*>(standIn->getConfig(database, config::databaseTrackProblems));
    ASSERT_NE(problems, nullptr);
    EXPECT_NE(std::string(problems).find("not-there.gpx: cannot be opened"), std::string::npos);
    // Recording is on by default and only the off state is written, so it must be switched off for
    // a line to appear.
    ASSERT_EQ(standIn->putConfig(database, config::databaseRecordTrack, 0), 0);
    ASSERT_EQ(loadPicture("maps/bay.bmp", 3, 2), 0);
    ASSERT_EQ(saveDirect(bytes), 0);
    // The tracks begin after a blank line: the maps end with one line break and the track text
    // starts with another.
    const std::size_t tracksAt = bytes.find("\n\nrecordTrack=0\ngpxFile=" + path + "\n");
    ASSERT_NE(tracksAt, std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("not-there"), std::string::npos) << "a file that did not open is not kept";
    EXPECT_EQ(bytes.substr(0, 4), "map\n");

    // A fatal failure inside a helper ends only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(restartDatabase());
    tracks::TrailBoard restoredBoard;
    // The board is put before restoring, because an opened file is shown at the moment it is read.
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrailBoard, word(&restoredBoard)), 0);
    ASSERT_EQ(restoreDirect(bytes.c_str()), 0);
    EXPECT_EQ(standIn->getConfig(database, config::databaseRecordTrack), 0);
    EXPECT_EQ(boardPoints(restoredBoard), 1u) << "the opened file's waypoint";
    std::string again;
    ASSERT_EQ(saveDirect(again), 0);
    EXPECT_EQ(again, bytes);
    // The board ends with this test body, so the Database is told to let go of it first.
    standIn->putConfig(database, config::databaseTrailBoard, 0);
}

} // namespace
} // namespace database_tests
