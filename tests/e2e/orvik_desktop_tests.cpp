// The real orvik on a virtual display, driven with the pointer and the keyboard as a user
// would, and judged by its screen, its exit status and its profile.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Display;
using e2e::Home;
using e2e::Picture;
using e2e::Process;

// The screen these tests lay out their clicks for.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
const int okButton[] = {598, 12};
const int modeMenu[] = {20, screenHeight - 13};
// The Mode menu opens upwards from the tool bar, 22 pixels an item: Exit at the bottom, Get Map
// at the top.
constexpr int modeMenuItems = 8;
const int getMapItem[] = {50, screenHeight - 38 - 22 * (modeMenuItems - 1)};
const int fileNameField[] = {300, 358};

const std::string shotFolder = std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots";

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        const std::vector<std::string> needed = {
            "orvik",       "orvik-setup", "nmea-replay", "Nimbra.so",  "Felmar.so",
            "Database.so", "Tavlo.so",    "Dovra.so",    "Quillan.so", "Stiva.so"};
        if (!e2e::programsPresent(needed)) GTEST_SKIP() << "orvik or a plug-in is not built yet";
        display = std::make_unique<Display>(screenWidth, screenHeight);
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
        fs::create_directories(shotFolder);
    }

    std::string orvik() const { return e2e::programDirectory() + "/orvik"; }
    std::string shot(const std::string& name) const {
        return shotFolder + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "-" + name + ".png";
    }

    // Polls the screen until the check holds; false when it never did within the bound.
    bool screenShows(const std::function<bool(const Picture&)>& check, const std::string& name) {
        const bool shown = e2e::waitUntil([&] {
            const Picture picture = display->screenshot();
            return !picture.empty() && check(picture);
        });
        display->screenshot(shot(shown ? name : name + "-not-reached"));
        return shown;
    }

    void click(const int (&point)[2]) { display->click(point[0], point[1]); }

    // OK on the introduction, clicked again until the page gives way: on a loaded machine a
    // click can reach the window before it takes clicks.
    bool leaveIntroduction() {
        return display->clickUntilChanged(okButton[0], okButton[1], 20, 100, 320, 300);
    }

    std::unique_ptr<Display> display;
    Home home;
};

bool isWhite(const std::uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }

// The share of pixels that are not white in a rectangle.
double inkShare(const Picture& p, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) ink += isWhite(p.at(x, y)) ? 0 : 1;
    }
    return static_cast<double>(ink) / ((x1 - x0) * (y1 - y0));
}

// The introduction's picture lies where a map view without maps is white.
bool showsIntroductionPicture(const Picture& p) { return inkShare(p, 20, 100, 320, 300) > 0.5; }
bool showsEmptyMapView(const Picture& p) { return inkShare(p, 20, 100, 320, 300) < 0.01; }

int darkPixels(const Picture& p, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[0] < 100 && c[1] < 100 && c[2] < 100) ++count;
        }
    }
    return count;
}

// The first row of the list of maps, below its "Maps" title: the list is 200 pixels wide at
// the window's right edge.
constexpr int listLeft = screenWidth - 200;
int listRowInk(const Picture& p) { return darkPixels(p, listLeft + 2, 24, screenWidth - 4, 44); }

TEST_F(Desktop, FirstStartThroughGetMapAndCalibrationToASavedAndRestoredView) {
    const std::string picture =
        std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps/baja-california.jpg";
    {
        Process first(orvik(), {}, home, display.get());
        ASSERT_TRUE(display->waitForWindow("Orvik BE"));
        ASSERT_TRUE(screenShows(showsIntroductionPicture, "introduction"));

        ASSERT_TRUE(leaveIntroduction());
        ASSERT_TRUE(screenShows(showsEmptyMapView, "map-mode"));
        EXPECT_EQ(listRowInk(display->screenshot()), 0)
            << "the list shows a map before any was loaded";

        ASSERT_TRUE(display->clickUntilChanged(modeMenu[0], modeMenu[1], getMapItem[0] - 10,
                                               getMapItem[1] - 5, getMapItem[0] + 10,
                                               getMapItem[1] + 5));
        display->screenshot(shot("mode-menu"));
        ASSERT_TRUE(display->clickUntilChanged(getMapItem[0], getMapItem[1], getMapItem[0] - 10,
                                               getMapItem[1] - 5, getMapItem[0] + 10,
                                               getMapItem[1] + 5));
        ASSERT_TRUE(display->waitForWindow("Open Map"));
        click(fileNameField);
        display->type(picture);
        display->key("Return");
        // Calibration shows the new map alone, with its OK button.
        ASSERT_TRUE(screenShows(
            [](const Picture& p) { return inkShare(p, 20, 100, 320, 300) > 0.5; }, "calibration"));

        click(okButton);
        ASSERT_TRUE(screenShows([](const Picture& p) { return listRowInk(p) > 0; }, "map-listed"));
        ASSERT_EQ(e2e::quitWithCtrlQ(*display, first), 0);
    }
    const std::string saved = e2e::readFile(home.profile());
    ASSERT_NE(saved.find("map\nfile:" + picture + "\n(\n"), std::string::npos) << saved;

    // The second start finds the profile: no introduction, the same view, saved unchanged.
    Process second(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    ASSERT_TRUE(screenShows([](const Picture& p) { return listRowInk(p) > 0; }, "restored"));
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, second), 0);
    EXPECT_EQ(e2e::readFile(home.profile()), saved);
}

// NMEA sentences with their checksum.
std::string sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string fixedTrack(int fixes) {
    std::string track;
    for (int i = 0; i < fixes; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d.00", i / 60, i % 60);
        track += sentence(std::string("GPGGA,") + time +
                          ",2400.0000,N,11000.0000,W,1,08,0.9,3.0,M,-34.0,M,,");
        track += sentence(std::string("GPRMC,") + time +
                          ",A,2400.0000,N,11000.0000,W,0.0,0.0,181226,,,A");
    }
    return track;
}

TEST_F(Desktop, AReplayedTrackPutsTheAvatarWhereThePositionAndTheViewPredict) {
    fs::copy(std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps", home.documents() + "/maps");
    const std::string profile =
        e2e::readFile(std::string(ORVIK_SOURCE_DIR) + "/data/demo/orvik.txt");
    e2e::writeFile(home.profile(), profile);
    const std::string track = home.root() + "/track.nmea";
    e2e::writeFile(track, fixedTrack(600));
    Process replay(e2e::programDirectory() + "/nmea-replay",
                   {"--loop", "--replace-link", "--link", home.portLink(), track}, home, nullptr);
    // The home's link to nothing counts as absent until the replay puts its own there.
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(home.portLink()); }));

    // Where 24 N, 110 W lands: world units of 2^54 per degree, y growing south; the view's
    // zoom is its scale times the world units of one 96-dpi pixel; then less the view origin.
    const double unitsPerDegree = std::ldexp(1.0, 54);
    const auto pixelUnits =
        static_cast<std::int64_t>(0.0254 / 96 / 6378137.0 * 180.0 / M_PI * unitsPerDegree);
    const std::int64_t zoom = 8000000 * pixelUnits;
    const auto worldX = static_cast<std::int64_t>(-110.0 * unitsPerDegree);
    const auto worldY = static_cast<std::int64_t>(-24.0 * unitsPerDegree);
    const double expectedX = static_cast<double>(worldX / zoom - (-6262));
    const double expectedY = static_cast<double>(worldY / zoom - (-1608));
    ASSERT_GT(expectedX, 30);
    ASSERT_LT(expectedX, screenWidth - 30);

    Process viewer(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    double foundX = -1;
    double foundY = -1;
    const bool seen = screenShows(
        [&](const Picture& p) {
            // The avatar is the only saturated red on this map.
            double sx = 0, sy = 0;
            int n = 0;
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const std::uint8_t* c = p.at(x, y);
                    if (c[0] > 180 && c[1] < 70 && c[2] < 70) {
                        sx += x;
                        sy += y;
                        ++n;
                    }
                }
            }
            if (n < 20) return false;
            foundX = sx / n;
            foundY = sy / n;
            return std::abs(foundX - expectedX) <= 4 && std::abs(foundY - expectedY) <= 4;
        },
        "avatar");
    EXPECT_TRUE(seen) << "avatar expected near (" << expectedX << ", " << expectedY
                      << "), last seen at (" << foundX << ", " << foundY << ")";
    viewer.terminate();
    EXPECT_EQ(viewer.wait(), 0);
}

TEST_F(Desktop, ASecondOrvikExitsWithMinusFourAndUninstallClosesTheFirst) {
    Process first(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    EXPECT_EQ(e2e::runToEnd(orvik(), {}, home, display.get()), 252);
    EXPECT_TRUE(first.running());
    EXPECT_EQ(
        e2e::runToEnd(e2e::programDirectory() + "/orvik-setup", {"uninstall"}, home, display.get()),
        0);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("begin tavloPersistence"), std::string::npos);
}

TEST_F(Desktop, InstallStartsOrvikFromTheLaunchersFolder) {
    EXPECT_EQ(
        e2e::runToEnd(e2e::programDirectory() + "/orvik-setup", {"install"}, home, display.get()),
        0);
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    EXPECT_EQ(
        e2e::runToEnd(e2e::programDirectory() + "/orvik-setup", {"uninstall"}, home, display.get()),
        0);
    EXPECT_TRUE(e2e::waitUntil([&] { return fs::exists(home.profile()); }));
}

// The list's "Maps" title, hidden in full screen.
int listTitleInk(const Picture& p) { return darkPixels(p, listLeft + 2, 2, screenWidth - 4, 20); }

// Help stays open while the mode changes; at exit its viewer must go before the window system
// does, or the program crashes after it saved the profile.
TEST_F(Desktop, HelpThenFullScreenTwiceThenCtrlQEndsWithStatusZero) {
    const int pressPoint[] = {530, 250};
    const int fullScreenItem[] = {560, 304}; // the menu is held inside the screen's right edge
    Process orvik(this->orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    ASSERT_TRUE(screenShows(showsIntroductionPicture, "introduction"));
    ASSERT_TRUE(leaveIntroduction());
    ASSERT_TRUE(screenShows(showsEmptyMapView, "map-mode"));
    display->key("F1");
    ASSERT_TRUE(display->waitForWindow("^Help$"));
    // Out of the main window's way, as a window manager would place it.
    display->xdotool("search --name '^Help$' windowmove 640 0");
    ASSERT_TRUE(screenShows(showsEmptyMapView, "help-aside"));
    for (const bool fullScreen : {true, false}) {
        const std::string step = fullScreen ? "full-screen" : "windowed";
        // Pressed and held without moving: the map menu.
        display->xdotool("mousemove " + std::to_string(pressPoint[0]) + " " +
                         std::to_string(pressPoint[1]));
        display->xdotool("mousedown 1");
        usleep(400000);
        display->xdotool("mouseup 1");
        ASSERT_TRUE(
            screenShows([](const Picture& p) { return inkShare(p, 495, 255, 635, 400) > 0.02; },
                        step + "-menu"));
        click(fullScreenItem);
        ASSERT_TRUE(screenShows(
            [fullScreen](const Picture& p) { return (listTitleInk(p) == 0) == fullScreen; }, step));
    }
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, orvik), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("begin tavloPersistence"), std::string::npos);
}

struct BrokenProfile {
    const char* label;
    std::string content;
    int status;
};

void PrintTo(const BrokenProfile& c, std::ostream* out) { *out << c.label; }

class DesktopBrokenProfile : public Desktop, public ::testing::WithParamInterface<BrokenProfile> {};

TEST_P(DesktopBrokenProfile, IsReportedAndLeftByteForByte) {
    const BrokenProfile& c = GetParam();
    e2e::writeFile(home.profile(), c.content);
    Process orvik(this->orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("^Orvik$")) << "no message box";
    display->screenshot(shot(c.label));
    const std::string box =
        display->xdotool("search --onlyvisible --name '^Orvik$' getwindowgeometry");
    int x = 0, y = 0, w = 0, h = 0;
    const size_t position = box.find("Position: ");
    const size_t geometry = box.find("Geometry: ");
    ASSERT_NE(position, std::string::npos);
    std::sscanf(box.c_str() + position, "Position: %d,%d", &x, &y);
    std::sscanf(box.c_str() + geometry, "Geometry: %dx%d", &w, &h);
    ASSERT_TRUE(display->movePointer(x + w / 2, y + h / 2));
    display->key("Return");
    EXPECT_EQ(orvik.wait(), c.status);
    EXPECT_EQ(e2e::readFile(home.profile()), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopBrokenProfile,
    ::testing::Values(
        BrokenProfile{"countLargerThanTheSections", "4\nbegin nimbraPersistence\nend\n", 254},
        BrokenProfile{"missingBeginLine", "2\nbegin felmarPersistence\nend\nfelmarPersistence\n",
                      254},
        BrokenProfile{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 254}),
    [](const ::testing::TestParamInfo<BrokenProfile>& info) {
        return std::string(info.param.label);
    });

} // namespace
