// The real orvik quitting while its profile cannot be written: over a file-size limit the
// save fails, the user is told, and quitting without saving ends with the documented status.
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;

const char failedSaveBox[] = "'^Orvik$'";

bool boxShown(e2e::Display& display) {
    return !display.xdotool(std::string("search --onlyvisible --name ") + failedSaveBox).empty();
}

// Ctrl+Q until the box about the failed save is up; a key that reaches a window still
// settling is lost, so it is pressed again while no box came.
bool quitUntilTheBoxShows(e2e::Display& display, e2e::Process& program) {
    for (int attempt = 0; attempt < 6 && program.running(); ++attempt) {
        display.xdotool("mousemove 320 240");
        display.key("ctrl+q");
        for (int i = 0; i < 100 && program.running(); ++i) {
            if (boxShown(display)) return true;
            usleep(50000);
        }
    }
    return false;
}

// No window manager: the pointer must rest on the box for its keys to reach it.
void pointAtTheBox(e2e::Display& display) {
    const std::string where = display.xdotool(std::string("search --onlyvisible --name ") +
                                              failedSaveBox + " getwindowgeometry");
    int x = 0, y = 0, w = 0, h = 0;
    const size_t position = where.find("Position: ");
    const size_t geometry = where.find("Geometry: ");
    if (position == std::string::npos || geometry == std::string::npos) return;
    std::sscanf(where.c_str() + position, "Position: %d,%d", &x, &y);
    std::sscanf(where.c_str() + geometry, "Geometry: %dx%d", &w, &h);
    display.xdotool("mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
}

TEST(SaveFailure, OverAFileSizeLimitIsShownAndQuittingWithoutSavingEndsWith251) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!e2e::programsPresent({"orvik", "Felmar.so", "Database.so", "Tavlo.so"}))
        GTEST_SKIP() << "orvik or a plug-in is not built yet";
    e2e::Display display;
    ASSERT_FALSE(display.name().empty()) << "no virtual display";
    e2e::Home home;
    const std::string demo = std::string(ORVIK_SOURCE_DIR) + "/data/demo";
    fs::copy(demo + "/maps", home.documents() + "/maps", fs::copy_options::recursive);
    const std::string old = e2e::readFile(demo + "/orvik.txt");
    e2e::writeFile(home.profile(), old);

    e2e::Process program(e2e::programDirectory() + "/orvik", {}, home, &display);
    ASSERT_TRUE(display.waitForWindow("Orvik BE"));
    // Smaller than any profile: like `ulimit -f` set too low in the shell that started it.
    const rlimit limit{16, 16};
    ASSERT_EQ(prlimit(program.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);

    ASSERT_TRUE(quitUntilTheBoxShows(display, program))
        << "no box about the failed save; the program ended with " << program.wait();
    // Closing the box is quitting without saving; pressed again while the box stays up.
    for (int attempt = 0; attempt < 6 && program.running() && boxShown(display); ++attempt) {
        pointAtTheBox(display);
        display.key("Escape");
        for (int i = 0; i < 100 && program.running() && boxShown(display); ++i) usleep(50000);
    }
    EXPECT_EQ(program.wait(), 251);
    EXPECT_EQ(e2e::readFile(home.profile()), old);
    EXPECT_FALSE(fs::exists(home.profile() + ".new"));
}

} // namespace
