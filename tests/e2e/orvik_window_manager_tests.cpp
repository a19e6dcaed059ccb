// The real orvik framed by a window manager (openbox) on a virtual desktop, driven with the
// wheel, drags and keys as a desktop user would, and judged by the pixels on the screen.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_picture.h"
#include "e2e_support.h"
#include "kalmo/geodesy.h"

namespace {

namespace fs = std::filesystem;
using e2e::Display;
using e2e::Home;
using e2e::Picture;
using e2e::Process;

constexpr std::int64_t degree = std::int64_t{1} << 54;
const char* const title = "Orvik BE";

// Every picture pixel its own colour and none of them white or grey: red and green are the
// low bits of x and y, blue their high bits, kept below 128.
void paintCoded(int x, int y, unsigned char* bgr) {
    bgr[2] = static_cast<unsigned char>(x & 0xFF);
    bgr[1] = static_cast<unsigned char>(y & 0xFF);
    bgr[0] = static_cast<unsigned char>(((x >> 8) << 4) | ((y >> 8) << 2) | 1);
}

// A profile holding one map, the whole world, calibrated at its picture corners.
std::string worldProfile(const std::string& picture, int width, int height) {
    const auto point = [](std::int64_t a, std::int64_t b) {
        return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
    };
    return "1\nbegin databasePersistence\nmap\nfile:" + picture + "\n(\n1/0" + point(0, 0) +
           "\n1/1" + point(-180 * degree, -90 * degree) + "\n1/0" + point(width, height) + "\n1/1" +
           point(180 * degree, 90 * degree) + "\n)\n\nend\n";
}

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};

Rgb rgbAt(const Picture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return {};
    const std::uint8_t* c = p.at(x, y);
    return Rgb{c[0], c[1], c[2]};
}

bool isMapColour(const Rgb& c) { return c.b >= 0 && c.b < 128 && (c.b & 3) == 1; }

// Whether the colour is at (x, y) or one pixel beside it.
bool nearby(const Picture& p, int x, int y, const Rgb& colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (rgbAt(p, x + dx, y + dy) == colour) return true;
    return false;
}

class ManagedDesktop : public ::testing::Test {
protected:
    void start(int screenWidth, int screenHeight) {
        for (const char* tool : {"Xvfb", "xdotool", "import", "openbox", "xprop"}) {
            if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!e2e::programsPresent({"orvik", "Database.so", "Tavlo.so", "Quillan.so"}))
            GTEST_SKIP() << "orvik or a plug-in is not built yet";
        display = std::make_unique<Display>(screenWidth, screenHeight, Display::Manager::openbox);
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
        ASSERT_TRUE(display->managed()) << "openbox did not come up";
    }

    void withWorldMap() {
        const std::string picture = home.documents() + "/" + mapName + ".bmp";
        orvik_test::writeBmp(picture, mapWidth, mapHeight, 0x40, paintCoded);
        e2e::writeFile(home.profile(), worldProfile(picture, mapWidth, mapHeight));
    }

    void run() {
        program = std::make_unique<Process>(e2e::programDirectory() + "/orvik",
                                            std::vector<std::string>{}, home, display.get());
        ASSERT_TRUE(display->waitForWindow(title));
        ASSERT_TRUE(e2e::waitUntilRunning(*program, home));
        ASSERT_TRUE(e2e::waitUntil([&] { return client(); }));
    }

    // The main window's client area on the screen, once the window manager has framed it.
    bool client() {
        return display->windowGeometry(title, &left, &top, &width, &height) && width > 100;
    }

    void focus() {
        display->movePointer(left + width / 2, top + height / 2);
        display->xdotool("search --onlyvisible --name '^Orvik BE$' windowactivate --sync");
    }

    // The screen once it rests after something changed in the rectangle around (x, y).
    Picture changedAround(const Picture& before, int x, int y) {
        e2e::waitUntil([&] {
            const Picture now = display->screenshot();
            return !now.empty() && rgbAt(now, x, y) != rgbAt(before, x, y);
        });
        return display->stillScreen();
    }

    // Home shows all maps; the screen once it rests with the map under the centre.
    Picture showAll() {
        focus();
        const int cx = left + width / 2, cy = top + height / 2;
        e2e::waitUntil([&] {
            display->key("Home");
            const Picture p = display->stillScreen();
            return !p.empty() && isMapColour(rgbAt(p, cx, cy));
        });
        return display->stillScreen();
    }

    // Ctrl+O until the Open Map dialog is up, then the text typed into its name field and
    // Return. False when the dialog never came.
    bool openMap(const std::string& typed) {
        const bool up = e2e::waitUntil([&] {
            focus();
            display->key("ctrl+o");
            return e2e::waitUntil(
                [&] {
                    return !display->xdotool("search --onlyvisible --name '^Open Map$'").empty();
                },
                3000);
        });
        if (!up) return false;
        display->xdotool("search --onlyvisible --name '^Open Map$' windowactivate --sync");
        display->type(typed);
        display->key("Return");
        return true;
    }

    // A profile of the view's own section only: the map mode at once, no map.
    void withNoMap() {
        e2e::writeFile(home.profile(),
                       "1\nbegin tavloPersistence\ntavloDecoration=7\ntavloScale=200000\n"
                       "tavloScaleMin=1000\ntavloScaleMax=800000000\ntavloViewPosition=1/0(0,0)"
                       "\n\nend\n");
    }

    void TearDown() override {
        if (program != nullptr && program->running()) e2e::quitWithCtrlQ(*display, *program);
    }

    static constexpr const char* mapName = "baja-california-world";
    static constexpr int mapWidth = 1024;
    static constexpr int mapHeight = 512;
    std::unique_ptr<Display> display;
    Home home;
    std::unique_ptr<Process> program;
    int left = 0, top = 0, width = 0, height = 0;
};

TEST_F(ManagedDesktop, FirstStartIsANormalWindowCentredInItsFrame) {
    start(1280, 800);
    run();
    EXPECT_EQ(width, 1024);
    EXPECT_LE(height, 768);
    // The frame's title bar is on the screen: the client area starts below the screen's top.
    EXPECT_GT(top, 0);
    EXPECT_NEAR(left + width / 2, 640, 16) << "centred across";
}

TEST_F(ManagedDesktop, WheelZoomKeepsThePointUnderThePointer) {
    start(1280, 800);
    withWorldMap();
    run();
    Picture before = showAll();
    ASSERT_FALSE(before.empty());
    const int x = left + width / 2 + 97, y = top + height / 2 - 23;
    for (const int notches : {1, 1, 2, -1}) {
        const Rgb under = rgbAt(before, x, y);
        ASSERT_TRUE(isMapColour(under)) << "no map under the pointer";
        display->wheel(x, y, notches);
        const Picture after = changedAround(before, x + 40, y + 40);
        ASSERT_FALSE(after.empty());
        EXPECT_TRUE(nearby(after, x, y, under)) << notches << " notches moved the point away";
        EXPECT_NE(rgbAt(after, x + 40, y + 40), rgbAt(before, x + 40, y + 40))
            << "the scale did not change";
        before = after;
    }
}

TEST_F(ManagedDesktop, MiddleAndRightDragsPanByTheDrag) {
    start(1280, 800);
    withWorldMap();
    run();
    Picture before = showAll();
    display->wheel(left + width / 2, top + height / 2, 3);
    before = changedAround(before, left + width / 2 + 50, top + height / 2 + 50);
    for (const int button : {2, 3}) {
        const int x0 = left + width / 2 - 60, y0 = top + height / 2 + 40;
        const int x1 = x0 + 143, y1 = y0 - 71;
        const Rgb grabbed = rgbAt(before, x0, y0);
        ASSERT_TRUE(isMapColour(grabbed));
        ASSERT_TRUE(display->drag(button, x0, y0, x1, y1));
        const Picture after = changedAround(before, x0, y0);
        ASSERT_FALSE(after.empty());
        EXPECT_TRUE(nearby(after, x1, y1, grabbed)) << "button " << button;
        before = after;
    }
}

TEST_F(ManagedDesktop, AfterShowAllAndTenLeftPressesTheWorldStillCoversTheView) {
    start(1280, 800);
    withWorldMap();
    run();
    const Picture shown = showAll();
    ASSERT_FALSE(shown.empty());
    // The rows the map covers below the Maps list and the label; the ruler takes the view's
    // left 12 pixels.
    std::vector<int> rows;
    for (int y = top + 100; y < top + height - 40; y += 11)
        if (isMapColour(rgbAt(shown, left + width / 2, y))) rows.push_back(y);
    ASSERT_GT(rows.size(), 10u);
    for (int press = 0; press < 10; ++press) display->key("Left");
    const Picture moved = changedAround(shown, left + width / 2, rows.front());
    ASSERT_FALSE(moved.empty());
    int uncovered = 0;
    for (const int y : rows)
        for (int x = left + 14; x < left + width - 2; x += 5)
            uncovered += isMapColour(rgbAt(moved, x, y)) ? 0 : 1;
    EXPECT_EQ(uncovered, 0);
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/world-after-left.png");
}

// Whether the view 300 pixels left and right of (cx, cy) shows picture pixels far apart.
bool farApart(const Picture& p, int cx, int cy) {
    const Rgb a = rgbAt(p, cx - 300, cy), b = rgbAt(p, cx + 300, cy);
    return isMapColour(a) && isMapColour(b) && (std::abs(a.r - b.r) > 20 || a.b != b.b);
}

// The map's menu by a right click at the view's centre, and its "Calibrate": the first entry
// after the view's own eight, the menu's corner at the pointer and its rows as tall as the
// menu is tall over its entries. Then the screen once the title area's OK is up.
Picture enterCalibration(Display& display, int cx, int cy, int stripX, int stripY) {
    display.stillScreen(); // a click while the view still draws may be lost
    const Rgb white{255, 255, 255};
    Picture menu;
    e2e::waitUntil([&] {
        display.movePointer(cx, cy);
        display.xdotool("click 3");
        return e2e::waitUntil(
            [&] {
                menu = display.screenshot();
                return rgbAt(menu, cx + 3, cy + 30) == white;
            },
            3000);
    });
    // The left margin is white down to the bottom border.
    int bottom = cy + 30;
    while (bottom < menu.height && rgbAt(menu, cx + 3, bottom) == white) ++bottom;
    constexpr int ownEntries = 8, extraEntries = 3; // the shell's Calibrate, Record Track, Mark
    const int row = (bottom - cy) / (ownEntries + extraEntries);
    const int itemX = cx + 55, itemY = cy + row * ownEntries + row / 2;
    display.clickUntilChanged(itemX, itemY, stripX - 4, stripY - 4, stripX + 4, stripY + 4);
    return display.stillScreen();
}

TEST_F(ManagedDesktop, EscLeavesCalibrationAndOkShowsTheCalibratedMap) {
    start(1280, 800);
    withWorldMap();
    run();
    focus();
    const int cx = left + width / 2, cy = top + height / 2;
    // The OK button at the right of the title area, and a point of the area's middle that
    // tells it is up (the Maps list, gone while calibrating, covers the button's place else).
    const int okX = left + width - 40, okY = top + 11;
    const int stripX = left + width / 2, stripY = top + 11;
    const Picture start = display->stillScreen();
    ASSERT_TRUE(isMapColour(rgbAt(start, cx, cy)));
    ASSERT_FALSE(farApart(start, cx, cy)) << "the first view spans a picture pixel or two";

    Picture calibrating = enterCalibration(*display, cx, cy, stripX, stripY);
    ASSERT_FALSE(calibrating.empty());
    ASSERT_NE(rgbAt(calibrating, stripX, stripY), rgbAt(start, stripX, stripY))
        << "no title area with OK";
    focus();
    display->key("Escape");
    const Picture left_ = changedAround(calibrating, stripX, stripY);
    ASSERT_FALSE(left_.empty());
    EXPECT_EQ(rgbAt(left_, stripX, stripY), rgbAt(start, stripX, stripY)) << "Esc did not leave";
    EXPECT_EQ(rgbAt(left_, cx, cy), rgbAt(start, cx, cy)) << "the view came back elsewhere";

    calibrating = enterCalibration(*display, cx, cy, stripX, stripY);
    ASSERT_FALSE(calibrating.empty());
    ASSERT_NE(rgbAt(calibrating, stripX, stripY), rgbAt(start, stripX, stripY));
    // Full View of the map after OK: the whole picture, hundreds of its pixels across the view.
    // A click that reaches the button while it still settles is lost: it is clicked again.
    EXPECT_TRUE(e2e::waitUntil([&] {
        display->click(okX, okY);
        return e2e::waitUntil(
            [&] {
                const Picture p = display->screenshot();
                return !p.empty() && farApart(p, cx, cy);
            },
            5000);
    }));
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/after-calibration.png");
}

// A map that comes with a world file, kept as it came: the view shows it in full, as OK after
// a calibration does, not the empty ocean it was over.
TEST_F(ManagedDesktop, KeepOfAMapsOwnCalibrationShowsTheMap) {
    start(1280, 800);
    withNoMap();
    const std::string picture = home.documents() + "/coded.bmp";
    orvik_test::writeBmp(picture, mapWidth, mapHeight, 0x40, paintCoded);
    // 10 by 5 degrees of the far east, nowhere near the view at 0, 0.
    e2e::writeFile(home.documents() + "/coded.bpw",
                   "0.009765625\n0\n0\n-0.009765625\n100.0048828125\n44.9951171875\n");
    run();
    const int cx = left + width / 2, cy = top + height / 2;
    const Picture ocean = display->stillScreen();
    ASSERT_FALSE(isMapColour(rgbAt(ocean, cx, cy)));
    ASSERT_TRUE(openMap(picture));
    ASSERT_TRUE(display->waitForWindow("^Orvik$")) << "no Keep or Calibrate";
    // Keep is the box's default button.
    display->xdotool("search --onlyvisible --name '^Orvik$' windowactivate --sync");
    display->key("Return");
    EXPECT_TRUE(e2e::waitUntil([&] {
        const Picture p = display->screenshot();
        return !p.empty() && isMapColour(rgbAt(p, cx, cy)) && farApart(p, cx, cy);
    })) << "the view did not show the kept map";
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/after-keep.png");
}

// The folder of the last map chosen is where the Open Map dialog starts in the next run: a
// bare name typed there is found in it.
TEST_F(ManagedDesktop, TheOpenMapDialogStartsInTheLastFolderUsedInTheNextRun) {
    start(1280, 800);
    withNoMap();
    const std::string folder = home.documents() + "/maps";
    for (const char* name : {"first.bmp", "second.bmp"})
        orvik_test::writeBmp(folder + "/" + name, 64, 32, 0x40, paintCoded);
    const auto loadAndLeave = [&](const std::string& typed) {
        ASSERT_TRUE(openMap(typed));
        ASSERT_TRUE(display->waitForNoWindow("^Open Map$")) << typed << " was not found";
        ASSERT_EQ(e2e::quitWithCtrlQ(*display, *program), 0);
    };
    run();
    loadAndLeave(folder + "/first.bmp");
    const std::string once = e2e::readFile(home.profile());
    EXPECT_NE(once.find("begin orvikOpenMap\nmapFolder=" + folder + "\n"), std::string::npos)
        << once;
    run();
    loadAndLeave("second.bmp");
    EXPECT_NE(e2e::readFile(home.profile()).find("file:" + folder + "/second.bmp\n"),
              std::string::npos)
        << e2e::readFile(home.profile());
}

// A damaged picture is named in a box while the world map beneath is still being decoded: the
// view goes on drawing under the box, the world included, and moving the box leaves no hole.
TEST_F(ManagedDesktop, TheViewGoesOnDrawingUnderTheDamagedPictureBox) {
    start(1280, 800);
    // Large enough that its decode ends after the damaged picture is found and named.
    constexpr int worldWidth = 2048, worldHeight = 1024;
    const std::string world = home.documents() + "/large-world.bmp";
    orvik_test::writeBmp(world, worldWidth, worldHeight, 0x40, paintCoded);
    const std::string whole =
        e2e::readFile(std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps/baja-california.jpg");
    ASSERT_GT(whole.size(), 1000u);
    const std::string cut = home.documents() + "/cut.jpg";
    e2e::writeFile(cut, whole.substr(0, whole.size() / 2));
    const auto point = [](std::int64_t a, std::int64_t b) {
        return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
    };
    // The cut map a few pixels across, at the view's top left corner.
    const std::int64_t small = degree / 100;
    e2e::writeFile(home.profile(),
                   "2\nbegin databasePersistence\nmap\nfile:" + world + "\n(\n1/0" + point(0, 0) +
                       "\n1/1" + point(-180 * degree, -90 * degree) + "\n1/0" +
                       point(worldWidth, worldHeight) + "\n1/1" + point(180 * degree, 90 * degree) +
                       "\n)\nmap\nfile:" + cut + "\n(\n1/0" + point(0, 0) + "\n1/1" +
                       point(-2 * small, -small) + "\n1/0" + point(100, 100) + "\n1/1" +
                       point(-small, 0) +
                       "\n)\n\nend\nbegin tavloPersistence\ntavloDecoration=7\n"
                       "tavloScale=200000\ntavloScaleMin=1000\ntavloScaleMax=800000000\n"
                       "tavloViewPosition=1/0(-512,-300)\n\nend\n");
    run();
    ASSERT_TRUE(display->waitForWindow("^Orvik$")) << "the damaged picture was not named";
    // Beside the box, below the Maps list and above the tool bar.
    const int x = left + width - 60, y = top + height - 80;
    EXPECT_TRUE(e2e::waitUntil([&] {
        const Picture p = display->screenshot();
        return !p.empty() && isMapColour(rgbAt(p, x, y));
    })) << "the view was not drawn under the box";
    // Where the box was (its left end, clear of the damaged map), once it moved away: drawn.
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_TRUE(display->windowGeometry("^Orvik$", &bx, &by, &bw, &bh));
    display->xdotool("search --onlyvisible --name '^Orvik$' windowmove --sync " +
                     std::to_string(left + 20) + " " + std::to_string(top + height - bh - 60));
    EXPECT_TRUE(e2e::waitUntil([&] {
        const Picture p = display->screenshot();
        return !p.empty() && isMapColour(rgbAt(p, bx + 15, by + bh / 2));
    })) << "the place the box left was not drawn";
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/under-the-box.png");
    display->xdotool("search --onlyvisible --name '^Orvik$' windowactivate --sync");
    display->key("Return");
    ASSERT_TRUE(display->waitForNoWindow("^Orvik$"));
}

TEST_F(ManagedDesktop, TheWindowComesBackAtItsSavedSize) {
    start(1280, 800);
    run();
    display->xdotool("search --onlyvisible --name '^Orvik BE$' windowsize --sync 900 600");
    ASSERT_TRUE(e2e::waitUntil([&] { return client() && width == 900 && height == 600; }))
        << width << "x" << height;
    const int savedLeft = left, savedTop = top;
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, *program), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("windowWidth=900"), std::string::npos);
    run();
    EXPECT_EQ(width, 900);
    EXPECT_EQ(height, 600);
    EXPECT_NEAR(left, savedLeft, 2);
    EXPECT_NEAR(top, savedTop, 2);
}

TEST_F(ManagedDesktop, TheMapsListStaysAtTheRightEdgeOnAnyWidth) {
    start(1920, 1080);
    withWorldMap();
    run();
    for (const int w : {900, 1280, 1920}) {
        display->xdotool("search --onlyvisible --name '^Orvik BE$' windowsize --sync " +
                         std::to_string(w) + " 700");
        ASSERT_TRUE(e2e::waitUntil([&] { return client() && width <= w && width >= w - 20; })) << w;
        const Picture p = display->stillScreen();
        ASSERT_FALSE(p.empty());
        // The list's title and its one row: ink in its rectangle, flush with the right edge,
        // and the map name, not a cut stub, within it.
        int ink = 0, inkRight = 0;
        for (int y = top + 2; y < top + 78; ++y) {
            for (int x = left + width - 200; x < left + width - 2; ++x) {
                const Rgb c = rgbAt(p, x, y);
                if (c.r < 100 && c.g < 100 && c.b < 100) {
                    ++ink;
                    inkRight = std::max(inkRight, x - (left + width - 200));
                }
            }
        }
        EXPECT_GT(ink, 40) << "width " << w;
        EXPECT_GT(inkRight, 120) << "width " << w << ": the name shows whole";
        display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/maps-list-" +
                            std::to_string(w) + ".png");
    }
}

// A list made wide on a larger screen is shown at half the window; its edge is dragged where
// it is shown, and the width dragged to is the one kept.
TEST_F(ManagedDesktop, AWideListRestoredOnASmallerWindowIsDraggedAtItsShownEdge) {
    start(1280, 800);
    withWorldMap();
    const std::string world = e2e::readFile(home.profile());
    e2e::writeFile(home.profile(),
                   "2\nbegin orvikWindow\nwindowLeft=100\nwindowTop=60\n"
                   "windowWidth=800\nwindowHeight=600\nmapsListWidth=700\n\nend\n" +
                       world.substr(world.find('\n') + 1));
    run();
    ASSERT_EQ(width, 800);
    const int row = top + 50;
    const int edge = left + width - width / 2; // where the list is shown
    const Picture before = display->stillScreen();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(isMapColour(rgbAt(before, edge - 10, row)));
    ASSERT_FALSE(isMapColour(rgbAt(before, left + width - 300, row))) << "the list is not shown";
    // Pressed in the band just left of the shown edge, released 150 pixels further right.
    ASSERT_TRUE(display->drag(1, edge - 3, row, edge + 147, row));
    const Picture after = changedAround(before, left + width - 300, row);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(isMapColour(rgbAt(after, left + width - 300, row))) << "the edge did not move";
    EXPECT_FALSE(isMapColour(rgbAt(after, left + width - 240, row))) << "the list went";
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/wide-list-dragged.png");
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, *program), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("mapsListWidth=250\n"), std::string::npos)
        << e2e::readFile(home.profile());
}

// Squares of `block` screen pixels a side, starting at (x0, y0), black and white alternating
// from the colour at (x0, y0) on: the pixels of the n x n square there that differ.
int offCheckerboard(const Picture& p, int x0, int y0, int block, int n) {
    const Rgb first = rgbAt(p, x0, y0);
    const Rgb other = first == Rgb{0, 0, 0} ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    int wrong = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            wrong +=
                rgbAt(p, x0 + i, y0 + j) == (((i / block) + (j / block)) % 2 == 0 ? first : other)
                    ? 0
                    : 1;
    return wrong;
}

// The fewest 2 x 2 squares with two colours in them over the four ways of laying a grid of
// such squares on the rectangle: a picture drawn at half the screen's resolution and doubled
// has none in the grid that matches its pixels.
int mixedSquares(const Picture& p, int x0, int y0, int x1, int y1) {
    int fewest = -1;
    for (int phase = 0; phase < 4; ++phase) {
        int mixed = 0;
        for (int y = y0 + phase / 2; y + 1 < y1; y += 2) {
            for (int x = x0 + phase % 2; x + 1 < x1; x += 2) {
                const Rgb a = rgbAt(p, x, y);
                if (rgbAt(p, x + 1, y) != a || rgbAt(p, x, y + 1) != a ||
                    rgbAt(p, x + 1, y + 1) != a)
                    ++mixed;
            }
        }
        if (fewest < 0 || mixed < fewest) fewest = mixed;
    }
    return fewest;
}

class ScaleFactorTwo : public ManagedDesktop {
protected:
    static constexpr int side = 200;

    // A 200 x 200 checkerboard of 1-pixel squares whose pixel is a display pixel at
    // 1:100000 (what the program takes for one on a 96 dpi display), its corner at the world's
    // origin, the view's top-left display pixel 100 pixels up and left of it.
    void runOnCheckerboard(int scale) {
        start(1280, 800);
        const std::string picture = home.documents() + "/checker.bmp";
        orvik_test::writeBmp(picture, side, side, 0, [](int x, int y, unsigned char* bgr) {
            const unsigned char v = (x + y) % 2 != 0 ? 255 : 0;
            bgr[0] = bgr[1] = bgr[2] = v;
        });
        const std::int64_t perPixel = geometryConvertDistanceToDegree(25.4 / 96 * 0.001);
        const std::int64_t resolution = perPixel * 100000;
        const auto point = [](std::int64_t a, std::int64_t b) {
            return "(" + std::to_string(a) + "," + std::to_string(b) + ")";
        };
        e2e::writeFile(home.profile(),
                       "2\nbegin databasePersistence\nmap\nfile:" + picture + "\n(\n1/0" +
                           point(0, 0) + "\n1/1" + point(0, 0) + "\n1/0" + point(side, side) +
                           "\n1/1" + point(side * resolution, side * resolution) +
                           "\n)\n\nend\nbegin tavloPersistence\ntavloDecoration=0\ntavloScale=" +
                           std::to_string(scale) +
                           "\ntavloScaleMin=1000\ntavloScaleMax=800000000\ntavloViewPosition=1/0" +
                           point(-100, -100) + "\n\nend\n");
        program = std::make_unique<Process>(
            e2e::programDirectory() + "/orvik", std::vector<std::string>{}, home, display.get(),
            std::vector<std::pair<std::string, std::string>>{{"QT_SCALE_FACTOR", "2"}});
        ASSERT_TRUE(display->waitForWindow(title));
        ASSERT_TRUE(e2e::waitUntilRunning(*program, home));
        ASSERT_TRUE(e2e::waitUntil([&] { return client(); }));
    }

    // The resting screen once the map shows, with its top-left corner found on it: the
    // first place where a checkerboard of blocks of that many pixels starts, on a white
    // ground. The window fills the screen here, and the window manager moves it after it is
    // reported.
    Picture whenMapShows(int block, int* x, int* y) {
        Picture p;
        e2e::waitUntil([&] {
            p = display->stillScreen();
            for (int j = 0; j + 8 < p.height; ++j) {
                for (int i = 0; i + 8 < p.width; ++i) {
                    const Rgb c = rgbAt(p, i, j);
                    if ((c == Rgb{0, 0, 0} || c == Rgb{255, 255, 255}) &&
                        offCheckerboard(p, i, j, block, 8) == 0) {
                        *x = i;
                        *y = j;
                        return true;
                    }
                }
            }
            return false;
        });
        return p;
    }
};

// At 1:100000 a picture pixel covers a display pixel, 2 x 2 screen pixels: each stays one
// block of one colour, black and white alternating, and nothing grey between them.
TEST_F(ScaleFactorTwo, ACheckerboardAtOneToOneStaysOne) {
    runOnCheckerboard(100000);
    if (HasFatalFailure()) return;
    int x = -1, y = -1;
    const Picture p = whenMapShows(2, &x, &y);
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/checker-x2.png");
    ASSERT_GE(x, 0) << "no checkerboard on the screen";
    EXPECT_EQ(offCheckerboard(p, x, y, 2, 2 * side), 0);
}

// At 1:200000 a display pixel covers 2 x 2 picture pixels and a screen pixel one: drawn at the
// screen's resolution the checkerboard shows whole, 1-pixel squares; a view drawn at display
// pixels and doubled could show only every other picture pixel, one colour throughout.
TEST_F(ScaleFactorTwo, TwoPicturePixelsToADisplayPixelShowOnePerScreenPixel) {
    runOnCheckerboard(200000);
    if (HasFatalFailure()) return;
    int x = -1, y = -1;
    const Picture p = whenMapShows(1, &x, &y);
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/checker-x2-fine.png");
    ASSERT_GE(x, 0) << "no checkerboard of single pixels on the screen";
    EXPECT_EQ(offCheckerboard(p, x, y, 1, side), 0);
}

// The rulers' distance text: glyphs of a 9-point font (digits about 0.73 em of 12 pixels, so
// at least 8 display pixels and 16 screen pixels high) whose edges fall on screen pixels, not
// on the display pixels' 2 x 2 grid.
TEST_F(ScaleFactorTwo, DecorationTextIsNinePointsAtTheScreensResolution) {
    runOnCheckerboard(100000);
    if (HasFatalFailure()) return;
    int x = -1, y = -1;
    const Picture p = whenMapShows(2, &x, &y);
    display->screenshot(std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots/decoration-x2.png");
    ASSERT_GE(x, 0) << "no checkerboard on the screen";
    // The mode the program starts in puts the rulers on the view. The map lies 100 display
    // pixels from the view's corner, the east ruler's text from 101 display pixels right of
    // it, on white.
    const int cornerX = x - 200, cornerY = y - 200;
    const int x0 = cornerX + 2 * 100, y0 = cornerY, x1 = cornerX + 2 * 180, y1 = cornerY + 2 * 20;
    int inkTop = -1, inkBottom = -1, ink = 0;
    for (int j = y0; j < y1; ++j) {
        for (int i = x0; i < x1; ++i) {
            const Rgb c = rgbAt(p, i, j);
            if (c.r >= 0 && c.r < 128 && c.g < 128 && c.b < 128) {
                ++ink;
                if (inkTop < 0) inkTop = j;
                inkBottom = j;
            }
        }
    }
    ASSERT_GT(ink, 100) << "no ruler text at the top left";
    EXPECT_GE(inkBottom - inkTop + 1, 16);
    EXPECT_GT(mixedSquares(p, x0, y0, x1, y1), 20);
}

} // namespace
