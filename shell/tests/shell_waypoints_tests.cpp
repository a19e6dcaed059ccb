// The dialog "Waypoints" against the real plug-ins: a waypoint renamed, another deleted once
// the question is answered yes, and Jump To centring the view on one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gpx_reader.h"
#include "gpx_writer.h"
#include "orvik/text.h"
#include "shell.h"
#include "shell_fixture.h"
#include "shell_records.h"

namespace {

using namespace orvik;
using shell_test::RunningShell;

// Tests that drive the running shell as a user would and then look at what is left behind. Before
// each test the fixture goes back to map mode and writes a GPX file of three waypoints straight to
// disk, so no test depends on the edits of the one before. The tests send menu commands, with
// hooks answering dialogs, message boxes and menus in the user's place. Results are read back from
// the saved file, from the map view's configuration or from the list control. The hooks' replies
// and findings pass through static members, which outlive a single test.
class Waypoints : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(running().ok()) << "start-up failed with " << running().startResult;
        running().backToMapMode();
        std::filesystem::create_directories(running().documents + "/orvik-tracks");
        tracks::GpxDocument document;
        for (const char* name : {"Hut", "Spring", "Pass"}) {
            tracks::GpxPoint point;
            point.latitude = 46.5;
            point.longitude = 8.25;
            point.name = name;
            document.waypoints.push_back(point);
        }
        // Pass alone lies south of the equator. All three share longitude 8.25, so only the
        // latitude shows that a jump went to Pass and not to Hut or Spring.
        document.waypoints[2].latitude = -33.5;
        ASSERT_EQ(tracks::saveGpxFile(waypointsFile().c_str(), document), 0);
    }
    static RunningShell& running() { return RunningShell::get(); }

    // Reads the file again on every call, so the tests check what was saved and not what a dialog
    // shows. A failed read is an EXPECT because ASSERT can't be used in a function that returns a
    // value.
    static std::vector<std::string> names() {
        tracks::GpxDocument document;
        std::string error;
        EXPECT_TRUE(tracks::readGpxFile(waypointsFile().c_str(), &document, &error)) << error;
        std::vector<std::string> all;
        for (const tracks::GpxPoint& point : document.waypoints) all.push_back(point.name);
        return all;
    }
};

void click(PlatformWindow* dialog, int id) { controlClick(dialogGetItem(dialog, id)); }

// Item ids of the dialog.
constexpr int nameField = 302, next = 305, renameButton = 306, jumpToButton = 307,
              deleteButton = 308;

// Static members, because the hook is a plain function and the drive lambdas capture nothing. The
// answer carries over from one dialog to the next, so a test sets it before a click that asks.
struct Asked {
    static inline int questions = 0;
    static inline int answer = buttonIdNo;
    static int reply(void*, const PlatformMessageBoxRequest*) {
        ++questions;
        return answer;
    }
};

// Opens the dialog from the Mode menu and lets drive work it, the questions it asks answered
// by Asked.
void runDialog(RunningShell& shell, PlatformDialogHook drive) {
    // Only the count starts afresh here; the answer stays as the test set it.
    Asked::questions = 0;
    hookMessageBox(&Asked::reply, nullptr);
    hookDialog(drive, nullptr);
    // The dialog runs to its end inside this call, so the hooks have to be in place before it and
    // can be taken away right after.
    shell.sendAsComponent(eventMenuCommand, commandWaypoints);
    hookDialog(nullptr, nullptr);
    hookMessageBox(nullptr, nullptr);
}

TEST_F(Waypoints, RenameAndDeleteWhichIsAskedFirst) {
    runDialog(running(), [](void*, PlatformWindow* dialog) {
        // The dialog opens on the first waypoint, Hut, so this text renames that one.
        dialogSetItemText(dialog, nameField, u"Summit hut");
        click(dialog, renameButton);
        click(dialog, next);
        // After one step the dialog stands on Spring. The no leaves it there, so the second click
        // asks about the same waypoint and the yes removes it: two questions, with Summit hut and
        // Pass left.
        Asked::answer = buttonIdNo;
        click(dialog, deleteButton); // kept: the answer is no
        Asked::answer = buttonIdYes;
        click(dialog, deleteButton);
        // Leaving by Cancel takes nothing back: the rename and the deletion are expected in the
        // file afterwards.
        click(dialog, buttonIdCancel);
    });
    EXPECT_EQ(Asked::questions, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Summit hut", "Pass"}));
}

TEST_F(Waypoints, JumpToCentresTheViewOnTheWaypoint) {
    runDialog(running(), [](void*, PlatformWindow* dialog) {
        // Two steps lead from Hut over Spring to Pass.
        click(dialog, next);
        click(dialog, next);
        click(dialog, jumpToButton);
    });
    const auto scale =
        static_cast<std::int64_t>(running().configOf(componentMapView, "tavloScale"));
    // World units per pixel; divided by the units per degree it gives degrees per pixel.
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    ASSERT_GT(zoom, 0);
    // The configuration value is a word that holds the object's address, hence the cast and the
    // null check before use.
    const auto* origin = reinterpret_cast<const GeometryObject*>(
        running().configOf(componentMapView, "tavloViewPosition"));
    const auto* size =
        reinterpret_cast<const GeometryObject*>(running().configOf(componentMapView, "viewerSize"));
    ASSERT_NE(origin, nullptr);
    ASSERT_NE(size, nullptr);
    // The view's middle, in degrees, is the third waypoint's place.
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    // The origin is in pixels at the current scale, so half the view's size is added before
    // multiplying by the zoom. An origin of 1000 and a width of 800 put the middle at 1400 times
    // the zoom.
    const double middleX =
        static_cast<double>((geometryGetScalar(origin, 0) + geometryGetScalar(size, 0) / 2) * zoom);
    const double middleY =
        static_cast<double>((geometryGetScalar(origin, 1) + geometryGetScalar(size, 1) / 2) * zoom);
    EXPECT_NEAR(middleX / unitsPerDegree, 8.25, 2.0 * static_cast<double>(zoom) / unitsPerDegree);
    // World y grows southwards while latitude grows northwards, so the sign is turned: latitude
    // -33.5 lies at y +33.5 degrees. The tolerance is two pixels.
    EXPECT_NEAR(-middleY / unitsPerDegree, -33.5, 2.0 * static_cast<double>(zoom) / unitsPerDegree);
}

} // namespace

namespace {

TEST_F(Waypoints, MarkPositionFromTheMapMenuMarksThePressedPoint) {
    // The pressed pixel travels in the last two fields; the point is only initialised as a screen
    // point and given no coordinates.
    ItemCommandRecord command{0, commandMarkPosition, {}, 120, 80};
    geometryInitObject(&command.point, geometryKindPoint, geometryTypeScreen);
    running().sendAsComponent(eventItemMenuEntry, reinterpret_cast<KalmoWord>(&command));
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(waypointsFile().c_str(), &document, &error)) << error;
    // The three waypoints of the fixture and the new one, which is added at the end and numbered 4
    // to match.
    ASSERT_EQ(document.waypoints.size(), 4u);
    EXPECT_EQ(document.waypoints[3].name, "Waypoint 4");
    // Where the pixel (120, 80) of the view lies, from the view's origin and scale.
    const auto scale =
        static_cast<std::int64_t>(running().configOf(componentMapView, "tavloScale"));
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    const auto* origin = reinterpret_cast<const GeometryObject*>(
        running().configOf(componentMapView, "tavloViewPosition"));
    ASSERT_NE(origin, nullptr);
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    const double pixel = static_cast<double>(zoom) / unitsPerDegree;
    // The pixel counts from the view's origin, so the view's size plays no part here. With an
    // origin of 1000 the longitude is 1120 times the zoom, in degrees, give or take one pixel.
    EXPECT_NEAR(document.waypoints[3].longitude,
                static_cast<double>((120 + geometryGetScalar(origin, 0)) * zoom) / unitsPerDegree,
                pixel);
    EXPECT_NEAR(document.waypoints[3].latitude,
                -static_cast<double>((80 + geometryGetScalar(origin, 1)) * zoom) / unitsPerDegree,
                pixel);
}

} // namespace

namespace {

TEST_F(Waypoints, AnOpenedFileFollowsTheWaypointsAndCloses) {
    tracks::GpxDocument walk;
    tracks::GpxPoint start;
    start.latitude = 10.5;
    start.longitude = 20.5;
    // One track with a single point and no waypoints, so the file adds nothing to the waypoint
    // count checked at the end.
    walk.tracks.push_back(tracks::GpxTrack{"Walk", {tracks::GpxSegment{{start}}}});
    const std::string path = running().documents + "/walk.gpx";
    ASSERT_EQ(tracks::saveGpxFile(path.c_str(), walk), 0);
    putConfig(componentDatabase, config::databaseOpenTrackFile,
              reinterpret_cast<KalmoWord>(path.c_str()));
    Asked::answer = buttonIdYes;
    runDialog(running(), [](void*, PlatformWindow* dialog) {
        // Three steps go past Hut, Spring and Pass to the entry after them, the opened file. Files
        // are counted apart from waypoints, hence 1 of 1.
        for (int i = 0; i < 3; ++i) click(dialog, next);
        char16_t shown[128] = {};
        dialogGetItemText(dialog, 301, shown, 128);
        EXPECT_EQ(std::u16string(shown), u"GPX file 1 of 1");
        // On a file's entry the same button closes the file, again after one question, and leaves
        // the waypoints alone.
        click(dialog, deleteButton);
        click(dialog, buttonIdCancel);
    });
    EXPECT_EQ(Asked::questions, 1);
    EXPECT_EQ(getConfig(componentDatabase, config::databaseOpenedTrackFiles), 0)
        << "closed, the file is no longer shown";
    EXPECT_EQ(names().size(), 3u) << "the waypoints stay";
}

} // namespace

namespace {

// The list's rows in order, as the control shows them.
std::vector<std::string> listRows() {
    PlatformWindow* list = windowGetChild(shell().window, 20000);
    std::vector<std::string> rows;
    for (int row = 0; row < listViewGetRowCount(list); ++row) {
        char16_t shownText[128] = {};
        listViewGetCellText(list, row, 0, shownText, 128);
        rows.push_back(orvik::text::toUtf8(shownText));
    }
    return rows;
}

// Answers the popup menu in the user's place: it notes the labels offered, replacing those of an
// earlier menu, and returns the command to be taken as chosen.
struct RowMenu {
    static inline std::vector<std::string> labels;
    static inline int answer = 0;
    static int reply(void*, PlatformMenu* menu, unsigned, int, int) {
        labels.clear();
        for (int i = 0; i < menuGetItemCount(menu); ++i) {
            char16_t shownText[128] = {};
            menuGetItemText(menu, i, shownText, 128);
            labels.push_back(orvik::text::toUtf8(shownText));
        }
        return answer;
    }
};

TEST_F(Waypoints, TheListShowsTheWaypointsAfterTheMapsAndJumpsToOne) {
    // The waypoints file was written behind the Database's back: any change of the tracks
    // brings its rows in.
    putConfig(componentDatabase, config::databaseTrackProblems, 0);
    const std::vector<std::string> rows = listRows();
    // Must hold before the next check, since end() - 3 would otherwise reach before the first row.
    // Only the last three rows are compared, as the number of maps above them is not fixed.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"Hut", "Spring", "Pass"}));

    RowMenu::answer = commandGpxJumpTo + 100;
    hookMenu(&RowMenu::reply, nullptr);
    PlatformWindow* list = windowGetChild(shell().window, 20000);
    // The last row is Pass. The menu opens and is answered within this call, so the hook is
    // removed straight after and the labels are ready to compare.
    ASSERT_TRUE(listViewClickRow(list, static_cast<int>(rows.size()) - 1));
    hookMenu(nullptr, nullptr);
    EXPECT_EQ(RowMenu::labels,
              (std::vector<std::string>{"Jump To", "Export\u2026", "Rename\u2026", "Delete"}));
    const auto scale =
        static_cast<std::int64_t>(running().configOf(componentMapView, "tavloScale"));
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    ASSERT_GT(zoom, 0);
    const auto* origin = reinterpret_cast<const GeometryObject*>(
        running().configOf(componentMapView, "tavloViewPosition"));
    const auto* size =
        reinterpret_cast<const GeometryObject*>(running().configOf(componentMapView, "viewerSize"));
    ASSERT_NE(origin, nullptr);
    ASSERT_NE(size, nullptr);
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    const double middleY =
        static_cast<double>((geometryGetScalar(origin, 1) + geometryGetScalar(size, 1) / 2) * zoom);
    EXPECT_NEAR(-middleY / unitsPerDegree, -33.5, 2.0 * static_cast<double>(zoom) / unitsPerDegree);
}

} // namespace
