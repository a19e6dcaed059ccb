// The table "gpx": the waypoints and the opened GPX files as rows that follow every change,
// deletion of a row reaching the files, and one row exported as GPX that the schema accepts.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "gpx_reader.h"
#include "gpx_schema.h"
#include "gpx_writer.h"
#include "orvik/config_keys.h"
#include "orvik/records.h"
#include "wait_for.h"

namespace database_tests {
namespace {

namespace config = orvik::config;

// Settings travel as one KalmoWord, so texts and structs are handed over as their address. What
// the pointer names has to outlive the call it is passed to, which is why callers keep paths in
// named strings rather than temporaries.
KalmoWord word(const void* value) { return reinterpret_cast<KalmoWord>(value); }

// Waypoints get a name here; the points of a track leave it out and keep the empty one.
tracks::GpxPoint pointAt(double latitude, double longitude, const char* name = "") {
    tracks::GpxPoint point;
    point.latitude = latitude;
    point.longitude = longitude;
    point.name = name;
    return point;
}

// A file that cannot be read fails the test through EXPECT, as ASSERT cannot be used in a function
// that returns a value. This also counts inside a waitFor poll: one poll that meets an unreadable
// file fails the test, even if a later one succeeds.
std::vector<std::string> waypointNames(const std::string& path) {
    tracks::GpxDocument document;
    std::string error;
    EXPECT_TRUE(tracks::readGpxFile(path.c_str(), &document, &error)) << error;
    std::vector<std::string> names;
    for (const tracks::GpxPoint& point : document.waypoints) names.push_back(point.name);
    return names;
}

// Each test starts with a running Database that has two waypoints, "Hut" at index 0 and "Pass" at
// index 1, and with a track file on the disk that is not opened yet. Tests rely on that order when
// they pick items by position.
class GpxRows : public DatabaseTest {
protected:
    // The Database is started first because the settings are addressed to its performer. An ASSERT
    // that fails here keeps the test body from running.
    void SetUp() override {
        DatabaseTest::SetUp();
        startDatabase();
        folder = scratch + "/orvik-tracks";
        tracks::GpxDocument marks;
        marks.waypoints = {pointAt(46.5, 8.25, "Hut"), pointAt(-33.5, 151.25, "Pass")};
        std::filesystem::create_directories(folder);
        ASSERT_EQ(tracks::saveGpxFile((folder + "/waypoints.gpx").c_str(), marks), 0);
        // The waypoint file is already in the folder when the setting names it, so the first query
        // can find both rows.
        ASSERT_EQ(standIn->putConfig(database, config::databaseTrackFolder, word(folder.c_str())),
                  0);
        walk = scratch + "/walk.gpx";
        tracks::GpxDocument document;
        document.tracks.resize(1);
        document.tracks[0].name = "Ridge";
        document.tracks[0].segments.resize(1);
        // The first of these points, 47.125 and 9.5, is the place that the file's row is expected
        // to report.
        document.tracks[0].segments[0].points = {pointAt(47.125, 9.5), pointAt(47.25, 9.625)};
        ASSERT_EQ(tracks::saveGpxFile(walk.c_str(), document), 0);
    }

    // Works only for items of a query with select=name:string, whose data is UTF-16 text. Items of
    // a plain "database:/gpx" query serve a GpxRowPayload instead and must not be passed here.
    std::vector<std::string> rowNames(TestUser& user, const std::vector<KalmoWord>& items) {
        std::vector<std::string> names;
        for (KalmoWord item : items)
            names.push_back(toUtf8(static_cast<const char16_t*>(user.access(item).data)));
        return names;
    }

    // A null setting and an empty text both read as "no file is opened", so callers need not tell
    // them apart.
    std::string openedFiles() {
        const auto* text = reinterpret_cast<const char*>(
            standIn->getConfig(database, config::databaseOpenedTrackFiles));
        return text != nullptr ? text : "";
    }

    std::string folder;
    std::string walk;
};

TEST_F(GpxRows, RowsFollowTheWaypointsAndTheOpenedFiles) {
    TestUser& list = addUser("List");
    const Opened names = list.open("database:/gpx?select=name:string");
    ASSERT_EQ(names.status, 0);
    EXPECT_EQ(rowNames(list, names.items), (std::vector<std::string>{"Hut", "Pass"}));
    EXPECT_EQ(list.open("database:/map").count, 0) << "maps and rows are apart";

    // An opened file enters at once, though the query has no filter, with its first point.
    ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(walk.c_str())), 0);
    std::vector<Notification> told = list.notifications();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, 1);
    const KalmoWord fileItem = told[0].item;
    EXPECT_EQ(rowNames(list, {fileItem}), (std::vector<std::string>{"walk.gpx"}));
    // The question is answered in place: the item goes in, and the fields after it are read back
    // once putConfig has returned.
    orvik::GpxRowQuestion question{fileItem, 0, 0, 0, 0, 0};
    ASSERT_EQ(standIn->putConfig(database, config::databaseDescribeGpxRow, word(&question)), 0);
    EXPECT_EQ(question.kind, gpxRowFile);
    EXPECT_EQ(question.hasPlace, 1);
    EXPECT_DOUBLE_EQ(question.latitude, 47.125);
    EXPECT_DOUBLE_EQ(question.longitude, 9.5);

    // A renamed waypoint keeps its row and is told as changed.
    list.clear();
    // The index counts from 0, so 1 names "Pass", the second item of the query.
    const orvik::WaypointRename rename{1, "Col"};
    ASSERT_EQ(standIn->putConfig(database, config::databaseRenameWaypoint, word(&rename)), 0);
    told = list.notifications();
    // One rename gives two notifications, kind 3 before the change and kind 4 after it. The item
    // is the one handed out at opening, so a user's stored handle stays good.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, 3);
    EXPECT_EQ(told[1].kind, 4);
    EXPECT_EQ(told[1].item, names.items[1]);
    EXPECT_EQ(rowNames(list, {names.items[1]}), (std::vector<std::string>{"Col"}));
    question = {names.items[1], 0, 0, 0, 0, 0};
    ASSERT_EQ(standIn->putConfig(database, config::databaseDescribeGpxRow, word(&question)), 0);
    EXPECT_EQ(question.kind, gpxRowWaypoint);
    EXPECT_EQ(question.index, 1);
    EXPECT_DOUBLE_EQ(question.latitude, -33.5);

    // A marked place enters after the waypoints already listed, as the file's last.
    list.clear();
    const orvik::WaypointPlace place{10.5, 20.5};
    ASSERT_EQ(standIn->putConfig(database, config::databaseMarkPosition, word(&place)), 0);
    told = list.notifications();
    ASSERT_EQ(told.size(), 1u);
    // The place carries no name, so the Database makes one: with two waypoints present, the new
    // one becomes "Waypoint 3".
    EXPECT_EQ(rowNames(list, {told[0].item}), (std::vector<std::string>{"Waypoint 3"}));

    // A map's item is no row.
    question = {names.handle, 7, 7, 7, 0, 0};
    // The word asked about is the handle of the query itself. The sevens are there so that a kind
    // of 0 afterwards must have been written and is not a leftover.
    ASSERT_EQ(standIn->putConfig(database, config::databaseDescribeGpxRow, word(&question)), 0);
    EXPECT_EQ(question.kind, 0);
}

// The three contents fail at different depths: no XML at all, XML that ends inside an element, and
// well-formed XML whose latitude is not a number.
TEST_F(GpxRows, ABadFileAddsNoRowAndIsNamedInTheProblems) {
    TestUser& list = addUser("List");
    ASSERT_EQ(list.open("database:/gpx").count, 2);
    struct Case {
        const char* name;
        const char* content;
    } const cases[] = {
        {"not-xml.gpx", "this is no XML"},
        {"cut.gpx",
         "<?xml version=\"1.0\"?><gpx version=\"1.1\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"1\" lon=\"2\">"},
        {"numbers.gpx",
         "<?xml version=\"1.0\"?><gpx version=\"1.1\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"north\" "
         "lon=\"2\"/></gpx>"},
    };
    for (const Case& bad : cases) {
        const std::string path = scratch + "/" + bad.name;
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(bad.content, file);
        std::fclose(file);
        // The put itself succeeds even for a bad file; the failure shows only in the problems
        // text.
        ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(path.c_str())),
                  0);
        // The notifications are not cleared between cases, so this also covers the cases before.
        EXPECT_TRUE(list.notifications().empty()) << bad.name;
        const auto* problems = reinterpret_cast<const char*>(
            standIn->getConfig(database, config::databaseTrackProblems));
        ASSERT_NE(problems, nullptr) << bad.name;
        EXPECT_NE(std::string(problems).find(path), std::string::npos) << problems;
        // Put back to 0 before the next case. The search above looks for the case's own path, so
        // text about an earlier file could not satisfy it.
        ASSERT_EQ(standIn->putConfig(database, config::databaseTrackProblems, 0), 0);
    }
    EXPECT_EQ(list.open("database:/gpx").count, 2);
    // A refused file must not be kept in the list of opened files either.
    EXPECT_EQ(openedFiles(), "");
}

TEST_F(GpxRows, DeletingRowsTakesTheWaypointOutAndClosesTheFile) {
    // Opened before the queries, so the file's row is in their first result: items 0 and 1 are the
    // waypoints, item 2 is the file.
    ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(walk.c_str())), 0);
    TestUser& list = addUser("List");
    TestUser& other = addUser("Other");
    const Opened rows = list.open("database:/gpx?select=name:string");
    ASSERT_EQ(rows.count, 3);
    // The second user's query has another select, yet holds the same rows and must hear of the
    // deletion too.
    ASSERT_EQ(other.open("database:/gpx").count, 3);

    // The row leaves every query at once; the file follows on the Database's own thread.
    ASSERT_EQ(list.remove(rows.items[0]), 0);
    // Checked without waiting, since the notifications are due before remove returns. Only the
    // file's content below needs a wait.
    ASSERT_EQ(list.notifications().size(), 1u);
    EXPECT_EQ(list.notifications()[0].kind, 2);
    EXPECT_EQ(list.notifications()[0].item, rows.items[0]);
    ASSERT_EQ(other.notifications().size(), 1u);
    EXPECT_EQ(other.notifications()[0].kind, 2);
    const std::string marks = folder + "/waypoints.gpx";
    EXPECT_TRUE(orvik_test::waitFor([&] { return waypointNames(marks).size() == 1; }));
    EXPECT_EQ(waypointNames(marks), (std::vector<std::string>{"Pass"}));

    // Item 2 still names the file although item 0 has left: items are handles, not positions in
    // the result.
    ASSERT_EQ(list.remove(rows.items[2]), 0);
    EXPECT_TRUE(orvik_test::waitFor([&] { return openedFiles().empty(); }));
    EXPECT_TRUE(std::filesystem::exists(walk)) << "closing leaves the file on the disk";

    // What stayed keeps its item, and nothing comes back once the rows are taken again.
    list.clear();
    // This put gives the Database an occasion to take the rows again. A row that had left the
    // queries but not the files would then return as a notification.
    ASSERT_EQ(standIn->putConfig(database, config::databaseTrackProblems, 0), 0);
    EXPECT_TRUE(list.notifications().empty());
    EXPECT_EQ(rowNames(list, {rows.items[1]}), (std::vector<std::string>{"Pass"}));
    EXPECT_EQ(list.open("database:/gpx").count, 1);
}

TEST_F(GpxRows, ARowExportsAsGpxTheSchemaAccepts) {
    ASSERT_EQ(standIn->putConfig(database, config::databaseOpenTrackFile, word(walk.c_str())), 0);
    TestUser& list = addUser("List");
    const Opened rows = list.open("database:/gpx");
    ASSERT_EQ(rows.count, 3);
    // Without a select the item's data is the whole payload, with the row's kind and path.
    const auto* file = static_cast<const GpxRowPayload*>(list.access(rows.items[2]).data);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->kind, gpxRowFile);
    EXPECT_EQ(std::string(file->path), walk);

    const std::string trackCopy = scratch + "/track-copy.gpx";
    const orvik::GpxRowExport trackExport{rows.items[2], trackCopy.c_str()};
    ASSERT_EQ(standIn->putConfig(database, config::databaseExportGpxRow, word(&trackExport)), 0);
    std::string report;
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(trackCopy, &report)) << report;
    tracks::GpxDocument copied;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(trackCopy.c_str(), &copied, &error)) << error;
    // Reading the copy back shows that the content survived, which the schema check alone would
    // not: one track, "Ridge", with its two points.
    ASSERT_EQ(copied.tracks.size(), 1u);
    EXPECT_EQ(copied.tracks[0].name, "Ridge");
    EXPECT_EQ(tracks::pointCount(copied), 2u);

    const std::string marksCopy = scratch + "/marks-copy.gpx";
    // The item is the row of "Hut", but exporting a waypoint row writes the whole waypoint file,
    // so "Pass" is expected in the copy as well.
    const orvik::GpxRowExport marksExport{rows.items[0], marksCopy.c_str()};
    ASSERT_EQ(standIn->putConfig(database, config::databaseExportGpxRow, word(&marksExport)), 0);
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(marksCopy, &report)) << report;
    EXPECT_EQ(waypointNames(marksCopy), (std::vector<std::string>{"Hut", "Pass"}));

    // A file gone since it was opened is told, and nothing is written.
    std::filesystem::remove(walk);
    const std::string none = scratch + "/none.gpx";
    const orvik::GpxRowExport goneExport{rows.items[2], none.c_str()};
    // The row is still listed, but its export depends on the file on the disk. As with opening,
    // the put returns 0 and the failure is found in the problems.
    ASSERT_EQ(standIn->putConfig(database, config::databaseExportGpxRow, word(&goneExport)), 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    const auto* problems =
        reinterpret_cast<const char*>(standIn->getConfig(database, config::databaseTrackProblems));
    ASSERT_NE(problems, nullptr);
    // The problem names the missing source, not the target that was asked for.
    EXPECT_NE(std::string(problems).find(walk), std::string::npos) << problems;
}

} // namespace
} // namespace database_tests
