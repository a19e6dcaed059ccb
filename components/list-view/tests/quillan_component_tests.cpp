// The list of maps: Quillan.so over the real Database.so, its rows, its row menu, the delete
// confirmation and the provider's news.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/records.h"
#include "quillan_fixture.h"
#include "wait_for.h"

namespace quillan_test {
namespace {

using bars_test::answerMenu;
using bars_test::MenuSeen;

// Checks the list from three sides: what its rows show, what a second user of the database finds,
// and what the menu and box hooks recorded. A test sets the answers, clicks a row and then reads
// the records; this one keeps the message box's. Its answer starts as Cancel, so a box that a test
// did not expect deletes nothing.
struct BoxScript {
    int answer = buttonIdCancel;
    int calls = 0;
    PlatformWindow* owner = nullptr;
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

// Stands in for the message box: user is the BoxScript given to hookMessageBox. The texts are
// copied, so they can be checked after the click has returned.
int answerBox(void* user, const PlatformMessageBoxRequest* request) {
    auto* script = static_cast<BoxScript*>(user);
    ++script->calls;
    script->owner = request->owner;
    script->text = bars_test::narrow(request->text);
    script->caption = bars_test::narrow(request->caption);
    script->flags = request->flags;
    return script->answer;
}

// Starts each test with three maps in the list: harbour in row 0, alps in row 1, coast in row 2.
class QuillanMapsTest : public QuillanTest {
protected:
    void SetUp() override {
        QuillanTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for
        // here before its objects are used.
        if (HasFatalFailure()) return;
        for (const char* name : {"harbour.bmp", "alps.bmp", "coast.bmp"})
            ASSERT_EQ(loadMap(name), 0) << name;
        ASSERT_EQ(startQuillan(), 0);
        // Comes after the start, so the specification is put to a running list and fills it at
        // once.
        enterMapMode();
        ASSERT_NE(list(), nullptr);
        // The hooks keep the addresses of the fixture's members, so a test can change an answer
        // between two clicks.
        hookMenu(&answerMenu, &menu);
        hookMessageBox(&answerBox, &box);
    }

    // The user's own view of the maps, by name.
    std::vector<std::string> storedMaps() {
        KalmoWord handle = 0;
        std::vector<std::string> names;
        for (KalmoWord item : user->open("database:/map?select=name:string", &handle))
            names.push_back(user->name(item));
        user->close(handle);
        return names;
    }

    MenuSeen menu;
    BoxScript box;
};

TEST_F(QuillanMapsTest, ShowsOneColumnOfTheMapNamesInLoadOrder) {
    PlatformWindow* l = list();
    EXPECT_EQ(listViewGetColumnCount(l), 1);
    char16_t title[32] = {};
    int alignment = -1;
    int width = -1;
    // The result is the title's length: 4 for "Maps".
    ASSERT_EQ(listViewGetColumn(l, 0, title, 32, &alignment, &width), 4);
    EXPECT_EQ(bars_test::narrow(title), "Maps");
    EXPECT_EQ(alignment, alignLeft);
    PlatformRect client{};
    windowGetClientRect(l, &client);
    // A single column takes the whole client width.
    EXPECT_EQ(width, client.right - client.left);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));
    EXPECT_EQ(window->unansweredNotifications(), 0);

    const PlatformRect placed = bars_test::rectInParent(l);
    EXPECT_EQ(placed.left, 180);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right - placed.left, 60);
    EXPECT_EQ(placed.bottom - placed.top, 80);
    EXPECT_TRUE(windowIsVisible(l));
    // Hiding goes through putConfig while the list runs; the window stays and only its visibility
    // changes.
    put("viewerHide", 1);
    EXPECT_FALSE(windowIsVisible(l));
}

TEST_F(QuillanMapsTest, DeleteConfirmedWithOkRemovesTheMapAndItsRow) {
    // 1 is the command of the Delete entry, as the list of commands below shows.
    menu.answer = 1;
    box.answer = buttonIdOk;
    unsigned lastBeep = 0;
    const int beepsBefore = beepCount(&lastBeep);
    ASSERT_TRUE(listViewClickRow(list(), 1));
    ASSERT_EQ(menu.calls, 1);
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"Jump To", "Calibrate", "Delete"}));
    EXPECT_EQ(menu.commands, (std::vector<int>{2200, 2201, 1}));
    EXPECT_EQ(menu.flags, static_cast<unsigned>(trackRightAlign | trackTopAlign));
    ASSERT_EQ(box.calls, 1);
    EXPECT_EQ(box.owner, list());
    EXPECT_EQ(box.caption, "Confirm Delete");
    EXPECT_EQ(box.text, "Do you really like to delete the item?");
    // The second button, Cancel, is the default, so confirming without a choice keeps the item.
    EXPECT_EQ(box.flags, static_cast<unsigned>(messageBoxOkCancel | messageBoxIconQuestion |
                                               messageBoxDefaultButton2 | messageBoxForeground));
    EXPECT_EQ(beepCount(&lastBeep), beepsBefore + 1);
    EXPECT_EQ(lastBeep, static_cast<unsigned>(beepQuestion));

    // The row and the stored map must both be gone; either alone would leave list and database
    // apart.
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "coast"}));
    EXPECT_EQ(storedMaps(), (std::vector<std::string>{"harbour", "coast"}));
    // The first row must not be left selected once the clicked row is gone.
    EXPECT_EQ(listViewGetRowState(list(), 0) & listStateSelected, 0u);
}

TEST_F(QuillanMapsTest, DeleteCancelledChangesNothing) {
    menu.answer = 1;
    box.answer = buttonIdCancel;
    ASSERT_TRUE(listViewClickRow(list(), 0));
    // One call shows that the question was asked, so it is the answer and not a missing box that
    // kept the map.
    EXPECT_EQ(box.calls, 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));
    EXPECT_EQ(storedMaps(), (std::vector<std::string>{"harbour", "alps", "coast"}));
}

TEST_F(QuillanMapsTest, AConfiguredCommandArrivesAsEvent14WithTheRowsItem) {
    const char* const labels[] = {"Five"};
    const int commands[] = {5};
    // The menu is handed over by address, so it and its two arrays have to outlive the click.
    const Menu five{nullptr, labels, commands, 1};
    put("quillanMenu", reinterpret_cast<KalmoWord>(&five));
    // Configured commands come back from the menu 100 higher: 105 stands for command 5. That keeps
    // them apart from Delete's 1.
    menu.answer = 105;
    ASSERT_TRUE(listViewClickRow(list(), 1));
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"Five", "Delete"}));
    PlatformRect row{};
    ASSERT_TRUE(listViewGetRowRect(list(), 1, &row));
    PlatformPoint corner{row.left, row.top};
    // The row's rectangle is in the list's coordinates, the menu's position in the screen's.
    windowClientToScreen(list(), &corner);
    EXPECT_EQ(menu.x, corner.x - 3); // its right edge just left of the row
    EXPECT_EQ(menu.y, corner.y);
    EXPECT_EQ(box.calls, 0);
    ASSERT_EQ(itemCommands.size(), 1u);
    const ItemCommandSeen& seen = itemCommands[0];
    EXPECT_EQ(seen.sender, reinterpret_cast<KalmoWord>(quillan));
    EXPECT_EQ(seen.command, 5);
    EXPECT_EQ(seen.pointKind, geometryKindPoint);
    EXPECT_EQ(seen.pointType, geometryTypeScreen);
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
    // The item names the tapped map, also for the shell's query by id.
    KalmoWord handle = 0;
    const auto items = user->open("database:/map?filter=id=" + std::to_string(seen.item), &handle);
    ASSERT_EQ(items.size(), 1u);
    user->close(handle);
    KalmoWord nameHandle = 0;
    // The query above selects no name, so a second one with the name selected tells which map the
    // id belongs to.
    const auto named = user->open(
        "database:/map?select=name:string,filter=id=" + std::to_string(seen.item), &nameHandle);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(user->name(named[0]), "alps");
    user->close(nameHandle);
    // A configured command is only reported; the list itself removes nothing.
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(QuillanMapsTest, WithDeleteDisabledTheMenuHoldsOnlyTheConfiguredCommands) {
    put("quillanDisableDelete", 1);
    menu.answer = 1; // not offered: a menu that answers it anyway must not delete
    ASSERT_TRUE(listViewClickRow(list(), 0));
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"Jump To", "Calibrate"}));
    EXPECT_EQ(box.calls, 0);
    EXPECT_EQ(rows().size(), 3u);

    // With Delete disabled and no configured menu, no entry is left. The call count therefore
    // stays at the 1 of the first click.
    put("quillanMenu", 0);
    ASSERT_TRUE(listViewClickRow(list(), 0));
    EXPECT_EQ(menu.calls, 1); // an empty menu is not shown
    EXPECT_TRUE(itemCommands.empty());
    EXPECT_EQ(rows().size(), 3u);
}

// Row -1 stands for a click that hits no row, so there is no item to offer a menu for.
TEST_F(QuillanMapsTest, AClickBesideTheRowsOpensNothing) {
    ASSERT_TRUE(listViewClickRow(list(), -1));
    EXPECT_EQ(menu.calls, 0);
}

// The control asks before it edits a label and the answer refuses it, so the edit gives 0 and the
// texts stay.
TEST_F(QuillanMapsTest, LabelsCannotBeEdited) {
    EXPECT_EQ(listViewEditLabel(list(), 0), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));
}

TEST_F(QuillanMapsTest, PuttingTheSpecificationAgainClosesTheOldQueries) {
    ASSERT_EQ(openRecords(), 1);
    // The number of open queries is 1 before and after, so it cannot show a replacement by itself.
    // The changed handle proves that the old query was closed and a new one opened.
    const KalmoWord first = openQuery(1);
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    EXPECT_EQ(openRecords(), 1);
    const KalmoWord second = openQuery(1);
    EXPECT_NE(second, first);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));

    // A null specification still clears the list, and nothing is opened in its place.
    put("quillanDataSpec", 0);
    EXPECT_EQ(openRecords(), 0);
    EXPECT_EQ(listViewGetRowCount(list()), 0);
    EXPECT_EQ(listViewGetColumnCount(list()), 0);
}

// Removal news acts on the first column at once, while a newly loaded map does not show until the
// specification is put again and its query reopened.
TEST_F(QuillanMapsTest,
       AMapDeletedElsewhereLeavesTheListAtOnceANewOneWaitsForTheNextSpecification) {
    KalmoWord handle = 0;
    const auto items = user->open("database:/map", &handle);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(user->remove(items[0]), 0);
    // Checked straight after the remove, with no wait: the news must have reached the list before
    // that call returned.
    EXPECT_EQ(rows(), (std::vector<std::string>{"alps", "coast"}));
    user->close(handle);

    ASSERT_EQ(loadMap("delta.bmp"), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"alps", "coast"}));
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alps", "coast", "delta"}));
}

// The second query names a path that does not open. The put keeps the first column with its rows
// and its one open query.
TEST_F(QuillanMapsTest, AQueryThatCannotBeOpenedKeepsTheColumnsBeforeIt) {
    const char* const titles[] = {"Maps", "Tracks"};
    const char* const queries[] = {"database:/map?select=name:string", "database:/tracks"};
    const DataSpec spec{2, titles, queries};
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&spec));
    EXPECT_EQ(listViewGetColumnCount(list()), 1);
    EXPECT_EQ(openRecords(), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));
}

TEST_F(QuillanMapsTest, EmptyAndLongTitlesAndMissingArraysAreShownSafely) {
    // Far longer than a column title is likely to be, to show that the length does no harm to the
    // second column or the rows.
    const std::string longTitle(5000, 'T');
    const char* const titles[] = {longTitle.c_str(), ""};
    const char* const queries[] = {"database:/map?select=name:string",
                                   "database:/map?select=name:string"};
    const DataSpec two{2, titles, queries};
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&two));
    ASSERT_EQ(listViewGetColumnCount(list()), 2);
    int alignment = -1;
    int width = -1;
    PlatformRect client{};
    windowGetClientRect(list(), &client);
    // The mark in the first place shows that the call wrote the ending zero even for an empty
    // title.
    char16_t title[8] = {u'#'};
    ASSERT_EQ(listViewGetColumn(list(), 1, title, 8, &alignment, &width), 0); // the empty title
    EXPECT_EQ(title[0], 0);
    EXPECT_EQ(alignment, alignCentre);
    // Two columns get 50 percent each, in whole numbers: a client width of 57 gives 50 * 57 / 100
    // = 28.
    EXPECT_EQ(width, 50 * (client.right - client.left) / 100);
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast"}));
    char16_t cell[64] = {};
    // Row 2 of the second column holds the third item of that column's own query, so both columns
    // were filled.
    listViewGetCellText(list(), 2, 1, cell, 64);
    EXPECT_EQ(bars_test::narrow(cell), "coast");

    // Without titles the column is still opened, because its query is there.
    const DataSpec noTitles{1, nullptr, queries};
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&noTitles));
    EXPECT_EQ(listViewGetColumnCount(list()), 1);
    EXPECT_EQ(rows().size(), 3u);

    // Without queries no column can be opened, whatever the count says, and those of the previous
    // specification are gone as well.
    const DataSpec noQueries{3, titles, nullptr};
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&noQueries));
    EXPECT_EQ(listViewGetColumnCount(list()), 0);
    EXPECT_EQ(openRecords(), 0);
}

// The expected number of rows is counted through the second user, as the sum of the texts of all
// maps, so the test does not depend on how many samples a map holds.
TEST_F(QuillanMapsTest, ListDataModeShowsOneRowPerTextOfTheItems) {
    const char* const titles[] = {"Latitude"};
    const char* const queries[] = {"database:/map?select=[calibration.world.y:string]"};
    const DataSpec samples{1, titles, queries};
    // The mode comes before the specification: putting the mode only clears the list, and the put
    // after it fills the list in that mode.
    put("quillanListData", 1);
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&samples));
    KalmoWord handle = 0;
    int expected = 0;
    std::vector<std::string> texts;
    for (KalmoWord item : user->open(queries[0], &handle)) expected += user->textCount(item);
    user->close(handle);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(listViewGetRowCount(list()), expected);
    for (const std::string& text : rows()) EXPECT_FALSE(text.empty());

    // A delete removes all of its item's rows.
    const int perMap = expected / 3;
    KalmoWord allHandle = 0;
    const auto items = user->open("database:/map", &allHandle);
    ASSERT_EQ(user->remove(items[1]), 0);
    user->close(allHandle);
    EXPECT_EQ(listViewGetRowCount(list()), expected - perMap);

    // Leaving the mode empties the list and closes its query; it stays empty until a specification
    // is put again.
    put("quillanListData", 0);
    EXPECT_EQ(listViewGetRowCount(list()), 0);
    EXPECT_EQ(openRecords(), 0);
}

// Without a position and size the start ends before the list is created, so the main window has no
// such child.
TEST_F(QuillanTest, StartWithoutAPlaceGivesNotFoundAndNoList) {
    EXPECT_EQ(startQuillan(false), -2);
    EXPECT_EQ(list(), nullptr);
}

// The handler checks both the control's number and the sending window, and each pass of the loop
// fails a different one of them. All requests must have their signal set, refused or not.
TEST_F(QuillanTest, NotificationsOfOtherControlsAreAnsweredWithZero) {
    ASSERT_EQ(startQuillan(), 0);
    // Read by the handler as a NotificationRequest, so the fields must keep that record's order:
    // message, two words, result and signal.
    struct Request {
        KalmoWord message;
        KalmoWord id;
        KalmoWord record;
        KalmoWord result;
        KalmoSyncSignal* signal;
    };
    PlatformNotifyHeader header{nullptr, 30, notifyListBeginLabelEdit};
    // 30 fails on the control's number. 20000 has the right number, but its header names no
    // window.
    for (KalmoWord id : {KalmoWord{30}, KalmoWord{20000}}) {
        // 77 is neither answer, so a result of 0 shows that the handler wrote it. The signal
        // starts unset.
        Request request{messageNotify, id, reinterpret_cast<KalmoWord>(&header), 77,
                        createSyncSignal(0, 0)};
        standIn->distribute(eventControlNotification, reinterpret_cast<KalmoWord>(&request));
        // With no time to wait, this succeeds only if the signal was set while the event was being
        // distributed.
        EXPECT_EQ(receiveSyncSignal(0, request.signal), 0) << id;
        EXPECT_EQ(request.result, 0) << id;
        deleteSyncSignal(request.signal);
    }
    // The same request from the list itself is refused.
    header.from = list();
    Request request{messageNotify, 20000, reinterpret_cast<KalmoWord>(&header), 77,
                    createSyncSignal(0, 0)};
    standIn->distribute(eventControlNotification, reinterpret_cast<KalmoWord>(&request));
    EXPECT_EQ(receiveSyncSignal(0, request.signal), 0);
    // -1 tells the control not to begin the label edit.
    EXPECT_EQ(request.result, -1);
    deleteSyncSignal(request.signal);
}

} // namespace
} // namespace quillan_test

namespace quillan_test {
namespace {

// Replaces what the file held. ASSERT needs a function without a result and leaves only this one,
// so a caller goes on after a failure.
void writeText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// A file that cannot be opened gives an empty text, so waiting code must look for something that
// has to be there, not only for what should be gone.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Leaves the gpx element open; each text built on it has to end with the closing tag.
const char gpxHead[] =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

// The waypoints and opened GPX files as a second kind of rows after the maps, with a menu of
// their own.
class QuillanMoreRowsTest : public QuillanMapsTest {
protected:
    void SetUp() override {
        QuillanMapsTest::SetUp();
        if (HasFatalFailure()) return;
        folder = scratch + "/orvik-tracks";
        std::filesystem::create_directories(folder);
        // Written before the folder is made known to the database, so both waypoints are there
        // when it is read.
        writeText(folder + "/waypoints.gpx",
                  std::string(gpxHead) +
                      "<wpt lat=\"46.5\" lon=\"8.25\"><name>Hut</name></wpt>\n"
                      "<wpt lat=\"-33.5\" lon=\"151.25\"><name>Pass</name></wpt>\n</gpx>\n");
        ASSERT_EQ(standIn->putConfig(database, "databaseTrackFolder",
                                     reinterpret_cast<KalmoWord>(folder.c_str())),
                  0);
        put("quillanMoreRows", reinterpret_cast<KalmoWord>("database:/gpx?select=name:string"));
        put("quillanMoreRowsMenu", reinterpret_cast<KalmoWord>(&goMenu));
        // Put last, because opening the specification is what opens the second query too; a
        // quillanMoreRows put afterwards would wait for the next one.
        put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    }

    std::string folder;
    const char* const goLabels[1] = {"Go"};
    const int goCommands[1] = {7};
    // Points into the two arrays above. As members of the fixture they last through the whole
    // test, for every click that reads the menu.
    const Menu goMenu{nullptr, goLabels, goCommands, 1};
};

// Follows one list through all its changes, so row numbers depend on the steps before: the maps
// are rows 0 to 2, the waypoints 3 and 4, and the opened file 5.
TEST_F(QuillanMoreRowsTest, RowsOfTheSecondKindFollowTheMapsAndTheirNews) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast", "Hut", "Pass"}));
    EXPECT_EQ(listViewGetColumnCount(list()), 1);

    // An opened file comes at once, after the others; a map still comes only when asked.
    const std::string walk = scratch + "/walk.gpx";
    writeText(walk, std::string(gpxHead) +
                        "<trk><trkseg><trkpt lat=\"47\" lon=\"9\"/></trkseg></trk>\n</gpx>\n");
    ASSERT_EQ(standIn->putConfig(database, "databaseOpenTrackFile",
                                 reinterpret_cast<KalmoWord>(walk.c_str())),
              0);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"harbour", "alps", "coast", "Hut", "Pass", "walk.gpx"}));

    // Their menu is their own, and a command names the row's item.
    menu.answer = 107;
    ASSERT_TRUE(listViewClickRow(list(), 5));
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"Go", "Delete"}));
    ASSERT_EQ(itemCommands.size(), 1u);
    EXPECT_EQ(itemCommands[0].command, 7);
    // The database is asked what kind of row the reported item is; a file confirms that the item
    // belongs to row 5 and not to a map or waypoint.
    orvik::GpxRowQuestion question{itemCommands[0].item, 0, 0, 0, 0, 0};
    ASSERT_EQ(standIn->putConfig(database, "databaseDescribeGpxRow",
                                 reinterpret_cast<KalmoWord>(&question)),
              0);
    EXPECT_EQ(question.kind, gpxRowFile);
    // 0 chooses nothing, so this click only shows which menu a map's row gets.
    menu.answer = 0;
    ASSERT_TRUE(listViewClickRow(list(), 2));
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"Jump To", "Calibrate", "Delete"}));

    // Deleting asks as for a map; the row goes at once, the waypoint from its file after.
    menu.answer = 1;
    box.answer = buttonIdOk;
    // Row 3 is the first after the three maps: the waypoint Hut.
    ASSERT_TRUE(listViewClickRow(list(), 3));
    EXPECT_EQ(box.calls, 1);
    EXPECT_EQ(box.text, "Do you really like to delete the item?");
    EXPECT_EQ(rows(), (std::vector<std::string>{"harbour", "alps", "coast", "Pass", "walk.gpx"}));
    EXPECT_EQ(storedMaps(), (std::vector<std::string>{"harbour", "alps", "coast"}));
    // The file is rewritten later than the row goes, so it is polled. Asking for Pass as well
    // keeps an empty or half-written file from passing.
    EXPECT_TRUE(orvik_test::waitFor([&] {
        const std::string text = readText(folder + "/waypoints.gpx");
        return text.find("Hut") == std::string::npos && text.find("Pass") != std::string::npos;
    }));

    // A map deleted from the list takes no row of the other kind with it.
    ASSERT_TRUE(listViewClickRow(list(), 0));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alps", "coast", "Pass", "walk.gpx"}));

    // The specification put again closes the second query as well as the first.
    const int before = openRecords();
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    // Both queries are closed and opened again, so the number stays; one left open would raise it.
    EXPECT_EQ(openRecords(), before);
    // Has no effect until the specification is put again. Then only the maps' query is opened, one
    // fewer than before.
    put("quillanMoreRows", 0);
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    EXPECT_EQ(openRecords(), before - 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"alps", "coast"}));
}

} // namespace
} // namespace quillan_test
