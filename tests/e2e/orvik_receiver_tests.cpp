// The receiver as a user meets it, with the real orvik on a virtual display: no avatar and a
// status that says so while there is no receiver, the avatar once a port link appears late, a
// hollow grey avatar once the receiver stops, and positions that come over UDP.
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_program.h"
#include "e2e_support.h"
#include "nmea_sentence.h"

namespace {

namespace fs = std::filesystem;
using e2e::Display;
using e2e::Home;
using e2e::Picture;
using e2e::Process;
using Clock = std::chrono::steady_clock;

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

const std::string shotFolder = std::string(ORVIK_BINARY_DIR) + "/e2e-screenshots";

// A fix at 24 N, 110 W (or as many whole degrees further west), on the demo map, at that second.
std::string fixAt(int second, int degreesWest = 110) {
    const std::string place = ",2400.0000,N," + std::to_string(degreesWest) + "00.0000,W,";
    char time[16];
    std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60 % 60, second % 60);
    return orvik_test::nmeaSentence(std::string("GPGGA,") + time + place +
                                    "1,08,0.9,3.0,M,-34.0,M,,") +
           orvik_test::nmeaSentence(std::string("GPRMC,") + time + ",A" + place +
                                    "4.2,90.0,181226,,,A");
}

// Where 24 N, 110 W lands in the demo profile's view (as the desktop tests work it out).
void expectedAvatar(double* x, double* y, int degreesWest = 110) {
    const double unitsPerDegree = std::ldexp(1.0, 54);
    const auto pixelUnits =
        static_cast<std::int64_t>(0.0254 / 96 / 6378137.0 * 180.0 / M_PI * unitsPerDegree);
    const std::int64_t zoom = 8000000 * pixelUnits;
    *x =
        static_cast<double>(static_cast<std::int64_t>(-degreesWest * unitsPerDegree) / zoom + 6262);
    *y = static_cast<double>(static_cast<std::int64_t>(-24.0 * unitsPerDegree) / zoom + 1608);
}

bool redAt(const std::uint8_t* c) { return c[0] > 180 && c[1] < 70 && c[2] < 70; }
bool ringGreyAt(const std::uint8_t* c) {
    return c[0] >= 0x70 && c[0] <= 0x90 && c[1] >= 0x70 && c[1] <= 0x90 && c[2] >= 0x70 &&
           c[2] <= 0x90;
}

int countAround(const Picture& p, double cx, double cy, int half,
                const std::function<bool(const std::uint8_t*)>& match) {
    int n = 0;
    for (int y = static_cast<int>(cy) - half; y <= static_cast<int>(cy) + half; ++y) {
        for (int x = static_cast<int>(cx) - half; x <= static_cast<int>(cx) + half; ++x) {
            if (x >= 0 && y >= 0 && x < p.width && y < p.height && match(p.at(x, y))) ++n;
        }
    }
    return n;
}

int redPixels(const Picture& p) { return countAround(p, p.width / 2, p.height / 2, 400, redAt); }

// The status line's text: the rightmost dark column in the tool bar's text rows right of the
// scale buttons, 0 when it is empty. "No receiver" ends far left of a fix's long line.
int statusTextEnd(const Picture& p) {
    int end = 0;
    for (int y = p.height - 21; y < p.height - 6; ++y) {
        for (int x = 200; x < p.width - 40; ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[0] < 90 && c[1] < 90 && c[2] < 90 && x > end) end = x;
        }
    }
    return end;
}

// A port nothing listens on now: bound once by the test, then given away.
int freePort(int type, sockaddr_in* address) {
    const int probe = socket(AF_INET, type, 0);
    if (probe < 0) return -1;
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof *address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(address), sizeof *address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(address), &length) == 0;
    close(probe);
    return bound ? ntohs(address->sin_port) : -1;
}

std::string gpsdProgram() {
    for (const char* path : {"/usr/sbin/gpsd", "/usr/bin/gpsd", "/usr/local/sbin/gpsd"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

class Receiver : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!e2e::programsPresent({"orvik", "nmea-replay", "Nimbra.so", "Tavlo.so", "Dovra.so"}))
            GTEST_SKIP() << "orvik or a plug-in is not built yet";
        display = std::make_unique<Display>(screenWidth, screenHeight);
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
        fs::create_directories(shotFolder);
        fs::copy(std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps", home.documents() + "/maps");
        expectedAvatar(&avatarX, &avatarY);
    }

    void writeProfile(const std::string& control) {
        std::string profile = e2e::readFile(std::string(ORVIK_SOURCE_DIR) + "/data/demo/orvik.txt");
        const std::string old =
            "control=port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;";
        profile.replace(profile.find(old), old.size(), "control=" + control);
        e2e::writeFile(home.profile(), profile);
    }

    std::string orvik() const { return e2e::programDirectory() + "/orvik"; }
    std::string shot(const std::string& name) const {
        return shotFolder + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "-" + name + ".png";
    }
    // Polls the screen until the check holds, and keeps the screen it judged.
    bool screenShows(const std::function<bool(const Picture&)>& check, const std::string& name,
                     int boundMilliseconds = 30000) {
        Picture last;
        const bool shown = e2e::waitUntil(
            [&] {
                last = display->screenshot();
                return !last.empty() && check(last);
            },
            boundMilliseconds);
        display->screenshot(shot(shown ? name : name + "-not-reached"));
        return shown;
    }
    bool avatarLive(const Picture& p) const {
        return countAround(p, avatarX, avatarY, 18, redAt) >= 20;
    }
    bool avatarStale(const Picture& p) const {
        return redPixels(p) == 0 && countAround(p, avatarX, avatarY, 14, ringGreyAt) >= 30;
    }
    static double secondsSince(Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    std::unique_ptr<Display> display;
    Home home;
    double avatarX = 0;
    double avatarY = 0;
};

// With no receiver: no avatar, a short status line. The port link made 5 s after the start
// brings the avatar and a long fix line; the receiver stopping turns the avatar hollow and grey.
// The times it took are recorded, not judged: they vary with the machine's load.
TEST_F(Receiver, NoReceiverThenALateLinkThenAStoppedReplay) {
    writeProfile("port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;");
    const std::string track = home.root() + "/track.nmea";
    std::string text;
    for (int i = 0; i < 600; ++i) text += fixAt(i);
    e2e::writeFile(track, text);

    const Clock::time_point started = Clock::now();
    Process viewer(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    int noReceiverEnd = 0;
    ASSERT_TRUE(screenShows(
        [&](const Picture& p) {
            noReceiverEnd = statusTextEnd(p);
            // The map is drawn (so the avatar would be), the status says something short (a
            // screen caught before the tool bar is laid out has ink all along its bottom).
            return countAround(p, 300, 200, 100,
                               [](const std::uint8_t* c) {
                                   return !(c[0] > 245 && c[1] > 245 && c[2] > 245);
                               }) > 1000 &&
                   noReceiverEnd > 200 && noReceiverEnd < 400;
        },
        "no-receiver"));
    EXPECT_EQ(redPixels(display->screenshot()), 0) << "an avatar without a receiver";

    // The log names the port that could not be opened, and why.
    EXPECT_TRUE(e2e::waitUntil([&] {
        return e2e::readFile(home.log()).find("cannot open the receiver&apos;s port") !=
                   std::string::npos ||
               e2e::readFile(home.log()).find("cannot open the receiver's port") !=
                   std::string::npos;
    })) << e2e::readFile(home.log());

    // The user makes the link five seconds after the start.
    e2e::waitUntil([&] { return secondsSince(started) >= 5; });
    std::unique_ptr<Process> replay =
        std::make_unique<Process>(e2e::programDirectory() + "/nmea-replay",
                                  std::vector<std::string>{"--baud", "38400", "--replace-link",
                                                           "--link", home.portLink(), track},
                                  home, nullptr);
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(home.portLink()); }));
    const Clock::time_point linked = Clock::now();
    int fixEnd = 0;
    ASSERT_TRUE(screenShows(
        [&](const Picture& p) {
            fixEnd = statusTextEnd(p);
            return avatarLive(p) && fixEnd > noReceiverEnd + 100;
        },
        "avatar"));
    const double toAvatar = secondsSince(linked);
    RecordProperty("seconds_from_link_to_avatar", std::to_string(toAvatar));
    std::printf("link to avatar: %.2f s\n", toAvatar);

    replay->terminate();
    replay->wait();
    const Clock::time_point stopped = Clock::now();
    ASSERT_TRUE(screenShows([&](const Picture& p) { return avatarStale(p); }, "stale"));
    const double toStale = secondsSince(stopped);
    RecordProperty("seconds_from_stop_to_stale", std::to_string(toStale));
    std::printf("replay stopped to stale avatar: %.2f s\n", toStale);
    EXPECT_GT(statusTextEnd(display->screenshot()), noReceiverEnd + 100)
        << "the stale line should still give the position";

    viewer.terminate();
    EXPECT_EQ(viewer.wait(), 0);
}

// NMEA over UDP on 127.0.0.1: the avatar follows to where the datagrams say.
TEST_F(Receiver, FollowsAPositionThatComesOverUdp) {
    sockaddr_in address{};
    const int port = freePort(SOCK_DGRAM, &address);
    ASSERT_GT(port, 0);
    writeProfile(
        "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"
        "source=udp://127.0.0.1:" +
        std::to_string(port) + ";");

    Process viewer(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    int second = 0;
    // Sent on every look at the screen, as a receiver sends once a second.
    const bool seen = screenShows(
        [&](const Picture& p) {
            const std::string datagram = fixAt(second++);
            sendto(sender, datagram.data(), datagram.size(), 0,
                   reinterpret_cast<sockaddr*>(&address), sizeof address);
            return avatarLive(p);
        },
        "udp-avatar");
    close(sender);
    EXPECT_TRUE(seen) << "no avatar at (" << avatarX << ", " << avatarY << ") from UDP";
    viewer.terminate();
    EXPECT_EQ(viewer.wait(), 0);
}

// Through a real gpsd that reads a replay's terminal: orvik asks it for the raw sentences.
TEST_F(Receiver, FollowsAPositionThroughARealGpsd) {
    const std::string gpsd = gpsdProgram();
    if (gpsd.empty()) GTEST_SKIP() << "gpsd is not installed";
    const std::string track = home.root() + "/track.nmea";
    std::string text;
    for (int i = 0; i < 60; ++i) text += fixAt(i);
    e2e::writeFile(track, text);
    orvik_test::ChildProgram replay;
    std::string terminal;
    ASSERT_TRUE(replay.start(
        {e2e::programDirectory() + "/nmea-replay", "--baud", "38400", "--loop", track}, &terminal));
    sockaddr_in address{};
    const int port = freePort(SOCK_STREAM, &address);
    ASSERT_GT(port, 0);
    // Read-only, so that gpsd sends no probes into the replay's terminal.
    orvik_test::ChildProgram daemon;
    ASSERT_TRUE(daemon.start({gpsd, "-N", "-n", "-b", "-S", std::to_string(port), terminal}));
    writeProfile(
        "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"
        "source=gpsd://127.0.0.1:" +
        std::to_string(port) + ";");

    Process viewer(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    EXPECT_TRUE(screenShows([&](const Picture& p) { return avatarLive(p); }, "gpsd-avatar"))
        << "no avatar at (" << avatarX << ", " << avatarY << ") through gpsd";
    viewer.terminate();
    EXPECT_EQ(viewer.wait(), 0);
}

// The Receiver dialog moves orvik from a receiver at 4800 baud to another at 38400, with Auto,
// after Escape has closed it once without applying anything: both replays garble their bytes
// while the terminal is at another rate than theirs.
TEST_F(Receiver, TheDialogSwitchesToAReceiverAt38400WithAuto) {
    writeProfile("port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;");
    const std::string slowTrack = home.root() + "/slow.nmea";
    const std::string fastTrack = home.root() + "/fast.nmea";
    std::string slow, fast;
    for (int i = 0; i < 120; ++i) {
        slow += fixAt(i, 110);
        fast += fixAt(i, 111);
    }
    e2e::writeFile(slowTrack, slow);
    e2e::writeFile(fastTrack, fast);
    Process slowReplay(e2e::programDirectory() + "/nmea-replay",
                       {"--baud", "4800", "--loop", "--strict-rate", "--replace-link", "--link",
                        home.portLink(), slowTrack},
                       home, nullptr);
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(home.portLink()); }));
    orvik_test::ChildProgram fastReplay;
    std::string fastTerminal;
    ASSERT_TRUE(fastReplay.start({e2e::programDirectory() + "/nmea-replay", "--baud", "38400",
                                  "--loop", "--strict-rate", fastTrack},
                                 &fastTerminal));

    Process viewer(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    ASSERT_TRUE(screenShows([&](const Picture& p) { return avatarLive(p); }, "at-4800"));

    const int modeMenu[] = {20, screenHeight - 13};
    // The Mode menu opens upwards, 22 pixels an item, Exit at the bottom; Receiver is its second
    // item of eight.
    const int receiverItem[] = {50, screenHeight - 38 - 22 * 6};
    // Where the dialog's controls are, centred over the 640 x 480 window.
    const int whereField[] = {280, 129};
    const int autoRadio[] = {327, 195};
    const int okButton[] = {211, 312};
    const auto openWithTheFastTerminal = [&] {
        if (!display->chooseFromMenu(modeMenu[0], modeMenu[1], receiverItem[0], receiverItem[1]) ||
            !display->waitForWindow("^Receiver$"))
            return false;
        display->click(whereField[0], whereField[1]);
        display->key("ctrl+a");
        display->type(fastTerminal);
        return true;
    };
    const std::string profileBefore = e2e::readFile(home.profile());

    // Escape is Cancel: the dialog closes and what was typed into it is not applied or kept.
    ASSERT_TRUE(openWithTheFastTerminal());
    display->key("Escape");
    ASSERT_TRUE(display->waitForNoWindow("^Receiver$"));
    ASSERT_TRUE(screenShows([&](const Picture& p) { return avatarLive(p); }, "after-escape"));
    EXPECT_EQ(e2e::readFile(home.profile()), profileBefore);

    ASSERT_TRUE(openWithTheFastTerminal());
    ASSERT_TRUE(display->clickUntilChanged(autoRadio[0], autoRadio[1], autoRadio[0] - 5,
                                           autoRadio[1] - 5, autoRadio[0] + 5, autoRadio[1] + 5));
    display->screenshot(shot("dialog"));
    display->click(okButton[0], okButton[1]);
    ASSERT_TRUE(display->waitForNoWindow("^Receiver$"));
    const Clock::time_point confirmed = Clock::now();

    double fastX = 0, fastY = 0;
    expectedAvatar(&fastX, &fastY, 111);
    ASSERT_TRUE(screenShows(
        [&](const Picture& p) {
            return countAround(p, fastX, fastY, 18, redAt) >= 20 &&
                   countAround(p, avatarX, avatarY, 18, redAt) == 0;
        },
        "at-38400"));
    const double toFound = secondsSince(confirmed);
    RecordProperty("seconds_from_ok_to_38400", std::to_string(toFound));
    std::printf("OK to the receiver at 38400: %.2f s\n", toFound);
    const std::string profile = e2e::readFile(home.profile());
    EXPECT_NE(profile.find("device=" + fastTerminal + ";autobaud=1;"), std::string::npos)
        << fastTerminal << "\n"
        << profile.substr(0, 300);
    viewer.terminate();
    EXPECT_EQ(viewer.wait(), 0);
    // The rate that worked is what the profile keeps.
    EXPECT_NE(e2e::readFile(home.profile()).find("baudrate=38400;"), std::string::npos)
        << e2e::readFile(home.profile());
}

} // namespace
