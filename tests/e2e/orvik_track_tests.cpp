// The real orvik on the offscreen platform recording a receiver capture replayed over and over
// through a pseudo-terminal: once it ends, its day's GPX file passes the schema, and holds a
// whole pass of the capture exactly as nmea-decode finds its fixes, and no other position.
// (The first pass may begin before the program has the terminal open.) And on a desktop under
// openbox, a GPX file of another program opened from the Mode menu: the waypoints and the file
// are rows after the maps, one is deleted after the question, and the file is exported.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_picture.h"
#include "e2e_support.h"
#include "gpx_reader.h"
#include "track_journal.h"

namespace {

namespace fs = std::filesystem;
using e2e::Home;
using e2e::Process;

struct Degrees {
    double latitude;
    double longitude;
};

void addUnlessRepeated(std::vector<Degrees>& positions, Degrees position) {
    if (positions.empty() || positions.back().latitude != position.latitude ||
        positions.back().longitude != position.longitude) {
        positions.push_back(position);
    }
}

double numberAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size(), nullptr);
}

// Fixes as the Database takes them: position records with time and both coordinates.
std::vector<Degrees> decodedFixes(const std::string& capture) {
    std::vector<Degrees> positions;
    std::string output =
        e2e::capture(e2e::programDirectory() + "/nmea-decode --skip-comments '" + capture + "'");
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        const unsigned flags = static_cast<unsigned>(numberAfter(line, "\"flags\":"));
        if (numberAfter(line, "\"kind\":") == 1 && (flags & 7) == 7)
            addUnlessRepeated(positions, {numberAfter(line, "\"latitude\":"),
                                          numberAfter(line, "\"longitude\":")});
    }
    return positions;
}

std::vector<Degrees> positionsOf(const tracks::GpxDocument& document) {
    std::vector<Degrees> positions;
    for (const tracks::GpxTrack& track : document.tracks) {
        for (const tracks::GpxSegment& segment : track.segments) {
            for (const tracks::GpxPoint& point : segment.points)
                addUnlessRepeated(positions, {point.latitude, point.longitude});
        }
    }
    return positions;
}

bool samePosition(const Degrees& a, const Degrees& b) {
    return std::abs(a.latitude - b.latitude) <= 1e-9 && std::abs(a.longitude - b.longitude) <= 1e-9;
}

// Whether the whole of run is found, in order and without a gap, in positions.
bool containsRun(const std::vector<Degrees>& positions, const std::vector<Degrees>& run) {
    for (std::size_t start = 0; start + run.size() <= positions.size(); ++start) {
        std::size_t i = 0;
        while (i < run.size() && samePosition(positions[start + i], run[i])) ++i;
        if (i == run.size()) return true;
    }
    return false;
}

// The one file of the folder whose name ends so; empty when there is none or more.
std::string onlyFileEnding(const std::string& folder, const std::string& ending) {
    std::string found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().string();
        if (name.size() > ending.size() && name.ends_with(ending)) {
            if (!found.empty()) return std::string();
            found = name;
        }
    }
    return found;
}

TEST(OrvikTrack, AReplayedCaptureIsRecordedFixForFix) {
    if (!e2e::programsPresent({"orvik", "nmea-replay", "nmea-decode", "Database.so"}) ||
        !e2e::toolAvailable("xmllint")) {
        GTEST_SKIP() << "orvik, its tools or xmllint are not there";
    }
    const std::string capture = std::string(ORVIK_SOURCE_DIR) + "/tests/data/nmea/cat-ms352.log";
    const std::vector<Degrees> expected = decodedFixes(capture);
    ASSERT_GT(expected.size(), 30u);

    Home home;
    Process replay(e2e::programDirectory() + "/nmea-replay",
                   {"--baud", "115200", "--skip-comments", "--loop", "--replace-link", "--link",
                    home.portLink(), capture},
                   home, nullptr);
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(home.portLink()); }));
    Process orvik(e2e::programDirectory() + "/orvik", {}, home, nullptr);
    ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));

    // The journal, synced every two seconds, shows when the last fix is in.
    const std::string folder = home.documents() + "/orvik-tracks";
    std::vector<Degrees> journalled;
    const bool complete = e2e::waitUntil([&] {
        const std::string journal = onlyFileEnding(folder, ".gpx.journal");
        tracks::GpxDocument document;
        if (journal.empty() || !tracks::foldJournal(e2e::readFile(journal), &document))
            return false;
        journalled = positionsOf(document);
        return containsRun(journalled, expected);
    });
    EXPECT_TRUE(complete) << journalled.size() << " positions journalled, no whole pass";
    orvik.terminate();
    ASSERT_EQ(orvik.wait(), 0);
    replay.terminate();

    const std::string file = onlyFileEnding(folder, ".gpx");
    std::string listing;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        listing += entry.path().filename().string() + " ";
    ASSERT_FALSE(file.empty()) << "one day's file: " << listing;
    EXPECT_TRUE(onlyFileEnding(folder, ".gpx.journal").empty()) << "no journal after a clean end";
    const std::string report =
        e2e::capture("xmllint --noout --nonet --schema '" + std::string(ORVIK_SOURCE_DIR) +
                     "/tests/data/gpx/gpx-1.1.xsd' '" + file + "' 2>&1");
    EXPECT_NE(report.find("validates"), std::string::npos) << report;
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(file.c_str(), &document, &error)) << error;
    const std::vector<Degrees> recorded = positionsOf(document);
    EXPECT_TRUE(containsRun(recorded, expected));
    for (const Degrees& position : recorded) {
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [&](const Degrees& fix) { return samePosition(fix, position); }))
            << position.latitude << " " << position.longitude << " is no fix of the capture";
    }
}

// The world as one coded picture: no pixel of it is white or strongly blue.
void paintWorld(int x, int y, unsigned char* bgr) {
    bgr[2] = static_cast<unsigned char>(x & 0xFF);
    bgr[1] = static_cast<unsigned char>(y & 0xFF);
    bgr[0] = static_cast<unsigned char>(((x >> 8) << 4) | ((y >> 8) << 2) | 1);
}

std::string worldProfile(const std::string& picture, int width, int height) {
    constexpr std::int64_t degree = std::int64_t{1} << 54;
    const auto point = [](std::int64_t a, std::int64_t b) {
        return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
    };
    return "1\nbegin databasePersistence\nmap\nfile:" + picture + "\n(\n1/0" + point(0, 0) +
           "\n1/1" + point(-180 * degree, -90 * degree) + "\n1/0" + point(width, height) + "\n1/1" +
           point(180 * degree, 90 * degree) + "\n)\n\nend\n";
}

// The dark pixels of a rectangle, as text is drawn.
int inkIn(const e2e::Picture& p, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[0] < 100 && c[1] < 100 && c[2] < 100) ++ink;
        }
    }
    return ink;
}

// The waypoints and tracks are drawn in blue, which the coded world never is.
int blueIn(const e2e::Picture& p, int left, int top, int right, int bottom) {
    int blue = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[2] > 180 && c[0] < 100 && c[1] < 160) ++blue;
        }
    }
    return blue;
}

std::string schemaReport(const std::string& file) {
    return e2e::capture("xmllint --noout --nonet --schema '" + std::string(ORVIK_SOURCE_DIR) +
                        "/tests/data/gpx/gpx-1.1.xsd' '" + file + "' 2>&1");
}

class OrvikGpxRows : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool :
             {"Xvfb", "xdotool", "import", "openbox", "xprop", "xwininfo", "xmllint"}) {
            if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!e2e::programsPresent({"orvik", "Database.so", "Tavlo.so", "Quillan.so"}))
            GTEST_SKIP() << "orvik or a plug-in is not built yet";
        display = std::make_unique<e2e::Display>(1280, 800, e2e::Display::Manager::openbox);
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
        ASSERT_TRUE(display->managed()) << "openbox did not come up";
    }

    void TearDown() override {
        if (program != nullptr && program->running()) e2e::quitWithCtrlQ(*display, *program);
    }

    // The world map in the profile and waypoints.gpx holding the given waypoint elements; the
    // path of waypoints.gpx.
    std::string writeWorldAndWaypoints(const std::string& waypointElements) {
        const std::string picture = home.documents() + "/world.bmp";
        orvik_test::writeBmp(picture, 1024, 512, 0x40, paintWorld);
        e2e::writeFile(home.profile(), worldProfile(picture, 1024, 512));
        const std::string waypoints = home.documents() + "/orvik-tracks/waypoints.gpx";
        e2e::writeFile(waypoints,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                       "version=\"1.1\" creator=\"hand\">\n" +
                           waypointElements + "</gpx>\n");
        return waypoints;
    }

    void run() {
        program = std::make_unique<Process>(e2e::programDirectory() + "/orvik",
                                            std::vector<std::string>{}, home, display.get());
        ASSERT_TRUE(display->waitForWindow("^Orvik BE$"));
        ASSERT_TRUE(e2e::waitUntilRunning(*program, home));
        ASSERT_TRUE(e2e::waitUntil([&] { return clientArea(); }));
    }

    bool clientArea() {
        return geometryOf("Orvik BE", &left, &top, &width, &height) && width > 100;
    }

    // Where the client area of the window titled so is on the screen, as the server has it:
    // under openbox, xdotool's position is off by the frame.
    bool geometryOf(const std::string& title, int* x, int* y, int* w, int* h) {
        const std::string text = e2e::capture("DISPLAY=" + display->name() + " xwininfo -name '" +
                                              title + "' 2>/dev/null");
        const auto number = [&](const std::string& key, int* value) {
            const std::size_t at = text.find(key);
            return at != std::string::npos &&
                   std::sscanf(text.c_str() + at + key.size(), "%d", value) == 1;
        };
        return number("Absolute upper-left X:", x) && number("Absolute upper-left Y:", y) &&
               number("Width:", w) && number("Height:", h);
    }

    std::string shot(const std::string& name) const {
        fs::create_directories(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots");
        return std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/gpx-rows-" + name + ".png";
    }

    // The list's rows are 30 pixels apart below its title; the second is the last one shown
    // whole in the list's height.
    int rowY(int row) const { return top + 34 + 30 * row; }
    int rowX() const { return left + width - 100; }
    // The row's menu opens with its right edge left of the list and its top at the row's; its
    // items are 22 pixels apart. Rows of waypoints and files offer Jump To, Export…, Rename…,
    // Delete; a map's row has Jump To, Calibrate, Delete.
    int menuItemX() const { return left + width - 200 - 70; }
    int menuItemY(int row, int item) const { return rowY(row) - 14 + 10 + 22 * item; }

    std::unique_ptr<e2e::Display> display;
    Home home;
    std::unique_ptr<Process> program;
    int left = 0, top = 0, width = 0, height = 0;
};

// The waypoint's row after the map's, deleted once the question is answered OK, goes from
// waypoints.gpx; the opened file's row then takes its place, jumps the view to the file's
// track, and exports the file to the path typed into the save dialog, valid GPX 1.1 holding
// its waypoints, route and track, once a path into a folder that is not there has been told
// as such.
TEST_F(OrvikGpxRows, AWaypointRowIsDeletedAndAFileRowExported) {
    const std::string waypoints =
        writeWorldAndWaypoints("<wpt lat=\"-33.9\" lon=\"18.4\"><name>Lake</name></wpt>\n");
    const std::string other = home.documents() + "/weekend.gpx";
    e2e::writeFile(
        other, e2e::readFile(std::string(ORVIK_SOURCE_DIR) + "/tests/data/gpx/other-program.gpx"));
    run();

    const e2e::Picture before = display->stillScreen();
    display->screenshot(shot("start"));
    ASSERT_FALSE(before.empty());
    const int listLeft = left + width - 190, listRight = left + width - 20;
    EXPECT_GT(inkIn(before, listLeft, rowY(1) - 8, listRight, rowY(1) + 8), 20)
        << "no waypoint row after the map's; the window's client area " << left << "," << top << " "
        << width << "x" << height;

    // Mode > Get Track / Waypoints…, the third of the eight items of the menu opening upwards.
    ASSERT_TRUE(display->chooseFromMenu(left + 20, top + height - 13, left + 90,
                                        top + height - 38 - 22 * 5));
    ASSERT_TRUE(display->waitForWindow("^Get Track / Waypoints$"));
    display->xdotool("search --onlyvisible --name '^Get Track / Waypoints$' windowactivate --sync");
    display->type(other);
    display->key("Return");
    ASSERT_TRUE(display->waitForNoWindow("^Get Track / Waypoints$"));

    // Delete on the waypoint's row asks first; OK is the first of its two buttons.
    ASSERT_TRUE(display->chooseFromMenu(rowX(), rowY(1), menuItemX(), menuItemY(1, 3)));
    ASSERT_TRUE(display->waitForWindow("^Confirm Delete$")) << "Delete did not ask";
    display->screenshot(shot("question"));
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_TRUE(geometryOf("Confirm Delete", &bx, &by, &bw, &bh));
    display->click(bx + bw - 138, by + bh - 24);
    ASSERT_TRUE(display->waitForNoWindow("^Confirm Delete$"));
    EXPECT_TRUE(e2e::waitUntil([&] {
        const std::string text = e2e::readFile(waypoints);
        return text.find("<gpx") != std::string::npos && text.find("Lake") == std::string::npos;
    })) << e2e::readFile(waypoints);
    EXPECT_NE(schemaReport(waypoints).find("validates"), std::string::npos)
        << schemaReport(waypoints);

    // The file's row, now the second: its name where the waypoint's was.
    const e2e::Picture after = display->stillScreen();
    display->screenshot(shot("after-delete"));
    ASSERT_FALSE(after.empty());
    EXPECT_GT(inkIn(after, listLeft, rowY(1) - 8, listRight, rowY(1) + 8), 20);
    std::vector<std::uint8_t> was, now;
    for (int y = rowY(1) - 8; y < rowY(1) + 8; ++y) {
        was.insert(was.end(), before.at(listLeft, y), before.at(listRight, y));
        now.insert(now.end(), after.at(listLeft, y), after.at(listRight, y));
    }
    EXPECT_NE(was, now) << "the second row still shows the deleted waypoint";

    // Jump To puts the file's first track point in the middle of the view, where the world
    // map shows no blue before.
    const int viewMiddleX = left + (width - 0) / 2, viewMiddleY = top + (height - 26) / 2;
    const auto blueNearMiddle = [&](const e2e::Picture& p) {
        return blueIn(p, viewMiddleX - 40, viewMiddleY - 40, viewMiddleX + 40, viewMiddleY + 40);
    };
    EXPECT_EQ(blueNearMiddle(after), 0);
    ASSERT_TRUE(display->chooseFromMenu(rowX(), rowY(1), menuItemX(), menuItemY(1, 0)));
    EXPECT_TRUE(e2e::waitUntil([&] {
        const e2e::Picture p = display->screenshot();
        return !p.empty() && blueNearMiddle(p) > 5;
    })) << "Jump To did not bring the file's track to the middle";
    display->screenshot(shot("jumped"));

    // A folder that is not there: the user is told, with the system's reason, and nothing
    // is written.
    const std::string nowhere = home.root() + "/no-such-folder/weekend-copy.gpx";
    ASSERT_TRUE(display->chooseFromMenu(rowX(), rowY(1), menuItemX(), menuItemY(1, 1)));
    ASSERT_TRUE(display->waitForWindow("^Export Track$"));
    display->xdotool("search --onlyvisible --name '^Export Track$' windowactivate --sync");
    display->type(nowhere);
    display->key("Return");
    ASSERT_TRUE(display->waitForNoWindow("^Export Track$"));
    EXPECT_TRUE(display->waitForWindow("^Orvik$")) << "no message for a folder not there";
    display->screenshot(shot("no-folder"));
    EXPECT_TRUE(e2e::waitUntil([&] {
        return e2e::readFile(home.log()).find(nowhere + ": No such file or directory") !=
               std::string::npos;
    })) << e2e::readFile(home.log());
    display->xdotool("search --onlyvisible --name '^Orvik$' windowactivate --sync");
    display->key("Return");
    EXPECT_TRUE(display->waitForNoWindow("^Orvik$"));
    EXPECT_FALSE(fs::exists(fs::path(nowhere).parent_path()));

    const std::string exported = home.root() + "/exported/weekend-copy.gpx";
    fs::create_directories(fs::path(exported).parent_path());
    ASSERT_TRUE(display->chooseFromMenu(rowX(), rowY(1), menuItemX(), menuItemY(1, 1)));
    ASSERT_TRUE(display->waitForWindow("^Export Track$"));
    display->xdotool("search --onlyvisible --name '^Export Track$' windowactivate --sync");
    display->type(exported);
    display->key("Return");
    ASSERT_TRUE(display->waitForNoWindow("^Export Track$"));
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(exported); })) << "nothing exported";
    EXPECT_NE(schemaReport(exported).find("validates"), std::string::npos)
        << schemaReport(exported);
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(exported.c_str(), &document, &error)) << error;
    ASSERT_EQ(document.waypoints.size(), 2u);
    EXPECT_EQ(document.waypoints[0].name, "Hut");
    EXPECT_EQ(document.waypoints[1].name, "Spring");
    ASSERT_EQ(document.routes.size(), 1u);
    EXPECT_EQ(document.routes[0].points.size(), 3u);
    ASSERT_EQ(document.tracks.size(), 1u);
    ASSERT_EQ(document.tracks[0].segments.size(), 1u);
    EXPECT_EQ(document.tracks[0].segments[0].points.size(), 3u);

    ASSERT_EQ(e2e::quitWithCtrlQ(*display, *program), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("gpxFile=" + other + "\n"), std::string::npos)
        << "the opened file is not kept in the profile";
}

// Rename… on a waypoint's row, its menu opened with the right button as on a desktop, opens the
// Waypoints dialog on that waypoint, and it takes the keyboard: a name typed into its field and
// Return rename the waypoint in waypoints.gpx, and Escape closes the dialog.
TEST_F(OrvikGpxRows, AWaypointRowIsRenamedByKeys) {
    const std::string waypoints = writeWorldAndWaypoints(
        "<wpt lat=\"-33.9\" lon=\"18.4\"><name>Lake</name></wpt>\n"
        "<wpt lat=\"-34.1\" lon=\"18.5\"><name>Peak</name></wpt>\n");
    run();

    ASSERT_TRUE(display->chooseFromMenu(rowX(), rowY(1), menuItemX(), menuItemY(1, 2), 3))
        << "the right button opened no menu beside the row";
    ASSERT_TRUE(display->waitForWindow("^Waypoints$")) << "Rename… opened no dialog";
    display->screenshot(shot("rename"));
    // The name field has the keyboard with the name selected: what is typed replaces it.
    display->type("Lake Shore");
    display->key("Return");
    EXPECT_TRUE(e2e::waitUntil([&] {
        return e2e::readFile(waypoints).find("<name>Lake Shore</name>") != std::string::npos;
    })) << e2e::readFile(waypoints);
    display->screenshot(shot("renamed"));
    display->key("Escape");
    EXPECT_TRUE(display->waitForNoWindow("^Waypoints$")) << "Escape did not close the dialog";
    const std::string text = e2e::readFile(waypoints);
    EXPECT_NE(text.find("<name>Peak</name>"), std::string::npos) << text;
    EXPECT_NE(schemaReport(waypoints).find("validates"), std::string::npos)
        << schemaReport(waypoints);
}

} // namespace
