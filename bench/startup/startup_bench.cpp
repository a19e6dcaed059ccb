// Start-up: from starting the real orvik on a virtual display to the first frame that shows
// its map, with a profile of N 4000 x 3000 JPEG maps of which the view shows one, against what
// decoding the map in view costs on its own (djpeg of it). The screen is read straight from
// the X server, so watching costs a few milliseconds and no process start.
// Options: --maps N (5), --rounds N (5), --frame PICTURE (keeps the first round's first frame).
// Five different pictures are made; further maps are hard links to them, so that a profile of
// 200 maps costs the disk five pictures while every map still has a file of its own.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "e2e_support.h"
#include "../common/child_run.h"
#include "../common/median.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int mapWidth = 4000;
constexpr int mapHeight = 3000;
constexpr int distinctPictures = 5;
constexpr int gridColumns = 20;
constexpr std::int64_t scale = 1000000;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Red-dominated pixels with enough texture that the JPEG decodes like a photograph.
void writeMap(const std::string& path, int seed) {
    const std::string ppm = path + ".ppm";
    {
        std::FILE* out = std::fopen(ppm.c_str(), "wb");
        if (out == nullptr) return;
        std::fprintf(out, "P6\n%d %d\n255\n", mapWidth, mapHeight);
        std::mt19937 random(static_cast<unsigned>(seed));
        std::vector<unsigned char> row(static_cast<size_t>(mapWidth) * 3);
        for (int y = 0; y < mapHeight; ++y) {
            for (int x = 0; x < mapWidth; ++x) {
                const unsigned noise = random() & 0x3f;
                row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(190 + (noise & 0x1f));
                row[static_cast<size_t>(x) * 3 + 1] =
                    static_cast<unsigned char>(((x + y) / 8 + noise) & 0x7f);
                row[static_cast<size_t>(x) * 3 + 2] =
                    static_cast<unsigned char>((y / 16 + noise) & 0x3f);
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
        std::fclose(out);
    }
    bench::run({"cjpeg", "-quality", "85", "-outfile", path.c_str(), ppm.c_str()});
    fs::remove(ppm);
}

std::int64_t unitsOfDegrees(double degrees) {
    return static_cast<std::int64_t>(std::ldexp(degrees, 54));
}

// Map i spans 4 degrees of longitude from 110 W + 10 (i mod 20) and 3 degrees of latitude
// south of 24 N - 10 (i div 20); the view looks at the middle of the first one at 1:1000000,
// where no other map reaches.
std::string profileOf(const std::string& documents, int mapCount) {
    std::string database;
    for (int i = 0; i < mapCount; ++i) {
        const double west = -110.0 + 10.0 * (i % gridColumns);
        const double north = 24.0 - 10.0 * (i / gridColumns);
        database += "map\nfile:" + documents + "/map" + std::to_string(i) +
                    ".jpg\n(\n1/0(0,0)\n1/1(" + std::to_string(unitsOfDegrees(west)) + "," +
                    std::to_string(unitsOfDegrees(-north)) + ")\n1/0(" +
                    std::to_string(mapWidth - 1) + "," + std::to_string(mapHeight - 1) + ")\n1/1(" +
                    std::to_string(unitsOfDegrees(west + 4.0)) + "," +
                    std::to_string(unitsOfDegrees(3.0 - north)) + ")\n)\n";
    }
    // One 96-dpi pixel of the screen in world units at the equator's degree length.
    const auto pixelUnits =
        static_cast<std::int64_t>(0.0254 / 96 / 6378137.0 * 180.0 / M_PI * std::ldexp(1.0, 54));
    const std::int64_t zoom = scale * pixelUnits;
    const std::int64_t originX = unitsOfDegrees(-109.0) / zoom;
    const std::int64_t originY = unitsOfDegrees(-23.5) / zoom;
    return "4\nbegin "
           "nimbraPersistence\ncontrol=port=1;baudrate=4800;databits=8;parity=none;stopbits=0;"
           "dataflowcontrol=none;\nend\nbegin felmarPersistence\nend\nbegin databasePersistence\n" +
           database +
           "\nend\nbegin tavloPersistence\ntavloDecoration=7\ntavloScale=" + std::to_string(scale) +
           "\ntavloScaleMin=1000\ntavloScaleMax=800000000\ntavloViewPosition=1/0(" +
           std::to_string(originX) + "," + std::to_string(originY) + ")\n\nend\n";
}

// The X server's root window, read back pixel by pixel.
class Screen {
public:
    explicit Screen(const std::string& display) {
        int number = 0;
        connection_ = xcb_connect(display.c_str(), &number);
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < number && screens.rem > 0; ++i) xcb_screen_next(&screens);
        root_ = screens.data->root;
    }
    ~Screen() { xcb_disconnect(connection_); }
    bool usable() const { return root_ != 0; }

    // The share of sampled pixels of the rectangle that are the maps' red.
    double mapShare(int x0, int y0, int x1, int y1) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                          static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                          static_cast<std::uint16_t>(x1 - x0), static_cast<std::uint16_t>(y1 - y0),
                          ~0u),
            nullptr);
        if (image == nullptr) return 0;
        // 24-bit depth comes as 32 bits a pixel, blue first.
        const std::uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        int red = 0;
        int sampled = 0;
        for (int at = 0; at + 3 < length; at += 4 * 7) {
            ++sampled;
            if (data[at + 2] > 170 && data[at] < 100) ++red;
        }
        std::free(image);
        return sampled > 0 ? static_cast<double>(red) / sampled : 0;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int mapCount = 5;
    std::string framePicture;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--maps") == 0)
            mapCount = std::clamp(std::atoi(argv[++i]), 1, 200);
        else if (std::strcmp(argv[i], "--frame") == 0) framePicture = argv[++i];
    }
    for (const char* tool : {"Xvfb", "cjpeg", "djpeg"}) {
        if (!e2e::toolAvailable(tool)) {
            std::fprintf(stderr, "%s is not installed\n", tool);
            return 1;
        }
    }
    const std::string orvik = e2e::programDirectory() + "/orvik";
    e2e::Home home;
    e2e::Display display(screenWidth, screenHeight);
    if (display.name().empty()) {
        std::fprintf(stderr, "no virtual display\n");
        return 1;
    }
    Screen screen(display.name());
    if (!screen.usable()) {
        std::fprintf(stderr, "cannot read the virtual display\n");
        return 1;
    }
    std::printf("making %d maps of %d x %d\n", mapCount, mapWidth, mapHeight);
    std::fflush(stdout);
    std::vector<std::string> maps;
    for (int i = 0; i < mapCount; ++i) {
        maps.push_back(home.documents() + "/map" + std::to_string(i) + ".jpg");
        if (i < distinctPictures) writeMap(maps.back(), 100 + i);
        else
            fs::create_hard_link(maps[static_cast<std::size_t>(i % distinctPictures)], maps.back());
    }
    const std::string profile = profileOf(home.documents(), mapCount);

    std::vector<double> startups;
    std::vector<double> decodes;
    for (int round = 0; round < rounds; ++round) {
        // The pictures come from the page cache in both runs: each decode warms it for the next.
        const Clock::time_point decodeStart = Clock::now();
        // The one map in view.
        bench::run({"djpeg", "-outfile", "/dev/null", maps.front().c_str()});
        decodes.push_back(milliseconds(Clock::now() - decodeStart));

        e2e::writeFile(home.profile(), profile);
        const Clock::time_point start = Clock::now();
        e2e::Process program(orvik, {}, home, &display);
        bool drawn = false;
        // A bound that only keeps a broken start from hanging the benchmark.
        while (!drawn && program.running() && Clock::now() - start < std::chrono::seconds(60)) {
            drawn = screen.mapShare(40, 60, 560, 400) > 0.9;
            if (!drawn) usleep(2000);
        }
        const double startup = milliseconds(Clock::now() - start);
        if (round == 0 && !framePicture.empty()) display.screenshot(framePicture);
        program.terminate();
        const int status = program.wait();
        if (!drawn) {
            std::fprintf(stderr, "round %d: the map never showed (orvik ended with %d)\n", round,
                         status);
            return 1;
        }
        startups.push_back(startup);
        std::printf("round %d: first frame after %.1f ms, djpeg of the map in view %.1f ms\n",
                    round, startup, decodes.back());
        std::fflush(stdout);
    }
    const double startup = bench::median(startups);
    const double decode = bench::median(decodes);
    const double ratio = startup / decode;
    const double excess = startup - 1.2 * decode;
    std::printf("%d maps, median: first frame %.1f ms, djpeg of the map in view %.1f ms\n",
                mapCount, startup, decode);
    std::printf("excess over 1.2 x djpeg: %.1f ms (target <= 150 ms)\n", excess);
    std::printf("startup ratio (first frame / djpeg of the maps in view): %.3f\n", ratio);
    return 0;
}
