// Position to screen: the delay from a sentence's line feed written into the pseudo-terminal
// to the moment the map view has drawn the avatar at that place. The real Nimbra reads the
// port, the real Database takes the record, the real map view's worker moves the avatar and
// asks for a redraw; this process plays the shell and draws on each request at once, as the
// window's next paint would. Each position lies 60 display pixels from the view's centre, at
// one of eight places in turn, so that a drawn avatar is always a new one; the pixels of the
// view's surface tell when it is there. Sends are spread over the phases of the worker's and
// the parser's waits by a random pause before each.
//
// The soak mode sends positions at a steady rate instead, whether or not the last one is on
// screen yet, and compares the first minute with the last one, latency and resident memory.
//
//   latency_bench [--samples N] [--baud N]
//   latency_bench --soak-seconds N [--rate N] [--baud N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kalmo.h"
#include "navigation.h"
#include "nmea_sentence.h"
#include "platform/draw.h"
#include "platform/serial.h"
#include "platform/window.h"
#include "standin.h"
#include "view_state.h"

namespace {

namespace fs = std::filesystem;
using orvik_standin::Kind;
using orvik_standin::StandIn;
using orvik_test::nmeaSentence;
using Clock = std::chrono::steady_clock;

constexpr int viewWidth = 320;
constexpr int viewHeight = 240;
constexpr int radius = 60;
constexpr double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);

// ddmm.mmmmmm (or dddmm.mmmmmm) and its hemisphere letter.
std::string angleField(double degrees, int degreeDigits, char positive, char negative) {
    const char letter = degrees < 0 ? negative : positive;
    degrees = std::fabs(degrees);
    const int whole = static_cast<int>(degrees);
    const double minutes = (degrees - whole) * 60;
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%09.6f,%c", degreeDigits, whole, minutes, letter);
    return text;
}

std::string ggaAt(std::int64_t worldX, std::int64_t worldY, int second) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", second / 3600 % 24, second / 60 % 60,
                  second % 60);
    // World y grows southward.
    return nmeaSentence(
        std::string("GNGGA,") + time + "," + angleField(-worldY / unitsPerDegree, 2, 'N', 'S') +
        "," + angleField(worldX / unitsPerDegree, 3, 'E', 'W') + ",1,12,0.6,545.4,M,46.9,M,,");
}

bool isAvatar(PlatformColour c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF;
    return r > 150 && g < 100;
}

bool avatarAt(tavlo::ViewState* state, int x, int y) {
    for (const int dx : {-8, 8}) {
        PlatformColour c = 0;
        if (dcGetPixel(state->draw.surface, x + dx, y, &c) == 0 || !isAvatar(c)) return false;
    }
    return true;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Place {
    int x, y;
    std::int64_t worldX, worldY;
};

std::vector<Place> eightPlaces(tavlo::ViewState* state) {
    std::vector<Place> places;
    tavlo::ViewLock lock(*state);
    for (int k = 0; k < 8; ++k) {
        const double angle = k * M_PI / 4;
        Place p{viewWidth / 2 + static_cast<int>(std::lround(radius * std::cos(angle))),
                viewHeight / 2 + static_cast<int>(std::lround(radius * std::sin(angle))), 0, 0};
        tavlo::worldOfDisplay(state->frame, p.x, p.y, &p.worldX, &p.worldY);
        places.push_back(p);
    }
    return places;
}

// Position k goes to place k % 8. The view's worker keeps only the newest position of each
// wake, so at ten a second most positions are overtaken before they are drawn: a position's
// delay is the time until the screen shows it or a newer one, which is what a user waits for.
// Places repeat every eight positions; a screen that stays behind by more than that is
// counted against the newest position at the place it shows.
int soak(StandIn& standIn, tavlo::ViewState* state, int master, int seconds, int rate, int baud,
         const GeometryObject* whole) {
    const std::vector<Place> places = eightPlaces(state);
    const int total = seconds * rate;
    const auto period = std::chrono::nanoseconds(1000000000LL / rate);
    std::vector<Clock::time_point> sentAt(total);
    std::vector<double> delay(total, -1);
    std::atomic<int> sentCount{0};
    std::atomic<bool> writeFailed{false};
    const auto start = Clock::now();

    std::thread writer([&] {
        for (int k = 0; k < total; ++k) {
            const Place& p = places[k % 8];
            const std::string sentence = ggaAt(p.worldX, p.worldY, k);
            std::this_thread::sleep_until(start + k * period);
            // Published before the write, so that no drawing can show a position not yet known.
            sentAt[k] = Clock::now();
            sentCount.store(k + 1, std::memory_order_release);
            if (write(master, sentence.data(), sentence.size()) !=
                static_cast<ssize_t>(sentence.size())) {
                writeFailed = true;
                return;
            }
        }
    });

    int shown = -1; // the newest position the screen has shown
    int shownPlace = -1;
    int ambiguous = 0; // drawings with more than one avatar, or none once one was shown
    int changes = 0;   // drawings that showed a newer position
    long firstMinuteKilobytes = -1;
    const auto minute = std::chrono::seconds(std::min(60, seconds));
    Clock::time_point lastChange = Clock::now();
    for (;;) {
        standIn.waitUntil([](const StandIn& s) { return !s.redrawRequests().empty(); }, 1000);
        // The records are dropped on each round so that the stand-in's own bookkeeping does
        // not grow with the run.
        standIn.clearRecords();
        standIn.draw(whole);
        const auto now = Clock::now();
        if (firstMinuteKilobytes < 0 && now - start >= minute)
            firstMinuteKilobytes = residentKilobytes();
        int place = -1;
        int showing = 0;
        for (int j = 0; j < 8; ++j)
            if (avatarAt(state, places[j].x, places[j].y)) {
                place = j;
                ++showing;
            }
        if (showing > 1 || (showing == 0 && shown >= 0)) {
            ++ambiguous;
        } else if (place != shownPlace) {
            const int sent = sentCount.load(std::memory_order_acquire);
            // The newest position sent to that place.
            const int k = sent - 1 - ((sent - 1 - place) % 8 + 8) % 8;
            if (k > shown) {
                for (int i = shown + 1; i <= k; ++i)
                    delay[i] = std::chrono::duration<double, std::milli>(now - sentAt[i]).count();
                shown = k;
                shownPlace = place;
                lastChange = now;
                ++changes;
            }
        }
        const bool allSent = sentCount.load(std::memory_order_acquire) == total || writeFailed;
        if (allSent && (shown == total - 1 || now - lastChange > std::chrono::seconds(5))) break;
    }
    writer.join();
    const long endKilobytes = residentKilobytes();

    std::vector<double> first, last;
    int never = 0;
    for (int k = 0; k < total; ++k) {
        if (delay[k] < 0) {
            ++never;
            continue;
        }
        const auto offset = sentAt[k] - start;
        if (offset < minute) first.push_back(delay[k]);
        if (offset >= std::chrono::seconds(seconds) - minute) last.push_back(delay[k]);
    }
    const double lineMilliseconds = ggaAt(0, 0, 0).size() * 10 * 1000.0 / baud;
    std::printf(
        "soak: %d s at %d positions per second (%d sent), %d baud; one GGA's line time %.1f ms%s\n",
        seconds, rate, sentCount.load(), baud, lineMilliseconds,
        lineMilliseconds * rate > 1000 ? " (more than the line could carry)" : "");
    std::printf(
        "positions on screen: %d (itself or a newer one), %d never; %d screen changes, %d unclear "
        "drawings\n",
        total - never, never, changes, ambiguous);
    std::printf("first minute: %zu positions, median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                first.size(), percentile(first, 0.5), percentile(first, 0.99),
                percentile(first, 1.0));
    std::printf("last minute:  %zu positions, median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                last.size(), percentile(last, 0.5), percentile(last, 0.99), percentile(last, 1.0));
    std::string perMinute;
    const int perMinuteCount = rate * 60;
    for (int from = 0; from < total; from += perMinuteCount) {
        std::vector<double> slice;
        for (int k = from; k < std::min(total, from + perMinuteCount); ++k)
            if (delay[k] >= 0) slice.push_back(delay[k]);
        char figure[24];
        std::snprintf(figure, sizeof figure, " %.1f", percentile(slice, 0.99));
        perMinute += figure;
    }
    std::printf("p99 per minute of sending (ms):%s\n", perMinute.c_str());
    const double p99First = percentile(first, 0.99);
    std::printf("p99 last minute / first minute: %.3f\n",
                p99First > 0 ? percentile(last, 0.99) / p99First : 0.0);
    std::printf("resident memory: %ld kB after the first minute, %ld kB at the end\n",
                firstMinuteKilobytes, endKilobytes);
    const long growth = endKilobytes - firstMinuteKilobytes;
    std::printf("resident growth after the first minute: %ld kB (target < 1024 kB: %s)\n", growth,
                growth < 1024 ? "met" : "missed");
    return never || writeFailed || firstMinuteKilobytes < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    int samples = 200;
    int baud = 0;
    int soakSeconds = 0;
    int rate = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--samples")) samples = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--baud")) baud = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--soak-seconds")) soakSeconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rate")) rate = std::atoi(argv[i + 1]);
    }
    // Ten GGA sentences a second need more than 4800 baud on a real line.
    if (baud <= 0) baud = soakSeconds > 0 ? 38400 : 4800;
    if (soakSeconds < 0 || rate <= 0 || rate > 1000) {
        std::fprintf(
            stderr,
            "latency_bench: --soak-seconds must be positive and --rate between 1 and 1000\n");
        return 2;
    }
    char pattern[] = "/tmp/latency-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 2;
    const std::string folder = made;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    fs::create_directories(folder + "/orvik/ports");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = folder + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    char slave[128];
    const int master = serialOpenPseudoTerminal(slave, sizeof slave);
    if (master < 0 || platformInitialise() != 0) return 2;
    fs::create_symlink(slave, folder + "/orvik/ports/com1");

    int status = 0;
    {
        StandIn standIn;
        Performer* nimbra = nullptr;
        Performer* database = nullptr;
        Performer* view = nullptr;
        if (!standIn.ok() || standIn.load("Nimbra", &nimbra) != 0) {
            std::fprintf(stderr, "latency_bench: cannot load Nimbra\n");
            return 2;
        }
        standIn.join(nimbra, Kind::passing, {1});
        standIn.join(nimbra, Kind::persistence, {2});
        standIn.join(nimbra, Kind::events);
        standIn.startComponent(nimbra);
        if (standIn.load("Database", &database) != 0) {
            std::fprintf(stderr, "latency_bench: cannot load the Database\n");
            return 2;
        }
        standIn.join(database, Kind::events);
        standIn.join(database, Kind::sharing, {1});
        standIn.join(database, Kind::passing, {0});
        standIn.join(database, Kind::persistence, {2});
        // Starting the Database opens the position channel, and so the port.
        if (standIn.startComponent(database) != 0) return 2;
        standIn.setSavedSections(
            "file:/bench",
            {{"nimbraPersistence", "control=port=1;baudrate=" + std::to_string(baud) + ";\n"}});
        standIn.restoreProfile(standIn.memoryDevice(), "file:/bench");

        GeometryPointRecord position{}, size{};
        geometryInitObject(&position.header, geometryKindPoint, geometryTypeScreen);
        geometryInitObject(&size.header, geometryKindSize, geometryTypeScreen);
        size.scalars.screen[0] = viewWidth;
        size.scalars.screen[1] = viewHeight;
        const ComponentConfigPair pairs[] = {
            {orvik::config::viewerPosition, reinterpret_cast<KalmoWord>(&position.header)},
            {orvik::config::viewerSize, reinterpret_cast<KalmoWord>(&size.header)},
            {orvik::config::viewerHide, 0},
            {orvik::config::viewerVisibilityLevel, 1},
            {orvik::config::tavloDecoration, 1},
            {orvik::config::tavloScaleMin, 1000},
            {orvik::config::tavloScaleMax, 800000000},
            {orvik::config::tavloAllowedActions, 3},
            {orvik::config::tavloMapSpec, reinterpret_cast<KalmoWord>("database:/map?filter=id=0")},
            {orvik::config::tavloLAISpec, reinterpret_cast<KalmoWord>("database:/lai")},
        };
        if (standIn.load("Tavlo", &view, pairs, static_cast<int>(sizeof pairs / sizeof pairs[0])) !=
            0) {
            std::fprintf(stderr, "latency_bench: cannot load the map view\n");
            return 2;
        }
        standIn.join(view, Kind::drawing);
        standIn.join(view, Kind::events);
        standIn.join(view, Kind::sharing, {0});
        standIn.join(view, Kind::persistence, {2});
        if (standIn.startComponent(view) != 0) return 2;
        auto* state = reinterpret_cast<tavlo::ViewState*>(componentGetPrivateData(view));
        if (!state || !state->draw.surface) return 2;

        GeometryRecord whole{};
        geometryInitObject(&whole.header, geometryKindRectangle, geometryTypeScreen);
        whole.scalars.screen[2] = viewWidth - 1;
        whole.scalars.screen[3] = viewHeight - 1;
        if (soakSeconds > 0) samples = 0;

        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, 250);
        std::vector<double> delays;
        int missed = 0;
        int ambiguous = 0;
        for (int k = 0; k < samples; ++k) {
            const double angle = (k % 8) * M_PI / 4;
            const int x = viewWidth / 2 + static_cast<int>(std::lround(radius * std::cos(angle)));
            const int y = viewHeight / 2 + static_cast<int>(std::lround(radius * std::sin(angle)));
            std::int64_t wx = 0, wy = 0;
            {
                tavlo::ViewLock lock(*state);
                tavlo::worldOfDisplay(state->frame, x, y, &wx, &wy);
            }
            const std::string sentence = ggaAt(wx, wy, k);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            std::size_t seen = standIn.redrawRequests().size();
            // The place must not show an avatar yet, or its being drawn would say nothing.
            standIn.draw(&whole.header);
            if (avatarAt(state, x, y)) {
                ++ambiguous;
                continue;
            }
            if (write(master, sentence.data(), sentence.size()) !=
                static_cast<ssize_t>(sentence.size()))
                return 2;
            const auto sent = Clock::now();
            bool drawn = false;
            while (!drawn) {
                if (!standIn.waitUntil(
                        [seen](const StandIn& s) { return s.redrawRequests().size() > seen; },
                        5000))
                    break;
                seen = standIn.redrawRequests().size();
                standIn.draw(&whole.header);
                drawn = avatarAt(state, x, y);
            }
            if (!drawn) {
                ++missed;
                continue;
            }
            delays.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }

        if (soakSeconds > 0) {
            status = soak(standIn, state, master, soakSeconds, rate, baud, &whole.header);
        } else {
            const double lineMilliseconds = ggaAt(0, 0, 0).size() * 10 * 1000.0 / baud;
            const double median = percentile(delays, 0.5);
            const double p99 = percentile(delays, 0.99);
            std::printf(
                "positions: %d drawn, %d never drawn, %d skipped (an avatar was there already)\n",
                static_cast<int>(delays.size()), missed, ambiguous);
            std::printf("position to screen median: %.1f ms\n", median);
            std::printf("position to screen p99: %.1f ms (target <= 300 ms: %s)\n", p99,
                        p99 <= 300 ? "met" : "missed");
            std::printf("position to screen max: %.1f ms\n", percentile(delays, 1.0));
            std::printf("line time of one sentence at %d baud: %.1f ms\n", baud, lineMilliseconds);
            std::printf("position to screen p99 / one sentence's line time: %.3f\n",
                        p99 / lineMilliseconds);
            if (missed || ambiguous) status = 1;
        }
        standIn.unload(view);
        standIn.unload(database);
        standIn.unload(nimbra);
    }
    close(master);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
