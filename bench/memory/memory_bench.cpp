// Resident memory with one large map loaded through the Database's load-map request, against
// the bitmap's own bytes. A child process writes the JPEG first, so that encoding it costs
// this process nothing; the figures are then read from /proc/self/status: before the load
// (Qt, the framework and the Database started), after it, and the peak.
//
//   memory_bench [--width N] [--height N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

#include "database/records.h"
#include "kalmo.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "standin.h"

namespace {

using orvik_standin::Kind;
using orvik_standin::StandIn;

constexpr double megabyte = 1024.0 * 1024.0;

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) * 1024;
    return 0;
}

// A map-like picture: smooth areas, lines and some grain, so that it compresses as scans do.
bool writeJpeg(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t grain = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool line = x % 97 == 0 || y % 89 == 0 || (x + y) % 211 < 2;
            p[0] = static_cast<unsigned char>(line ? 40 : 200 + (x / 50 % 40) + (grain >> 30));
            p[1] = static_cast<unsigned char>(line ? 40 : 180 + (y / 60 % 60) + (grain >> 29 & 3));
            p[2] = static_cast<unsigned char>(line ? 160 : 150 + ((x + y) / 80 % 70));
        }
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    bool ok = handle && tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &data, &size,
                                    TJSAMP_420, 85, 0) == 0;
    if (ok) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ok = static_cast<bool>(out);
    }
    tjFree(data);
    if (handle) tjDestroy(handle);
    return ok;
}

bool writeJpegInChild(const std::string& path, int width, int height) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(writeJpeg(path, width, height) ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int onlyNotification(Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord) { return 0; }

} // namespace

int main(int argc, char** argv) {
    int width = 8000, height = 6000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[i + 1]);
    }
    char pattern[] = "/tmp/memory-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 2;
    const std::string folder = made;
    const std::string picture = folder + "/large.jpg";
    if (!writeJpegInChild(picture, width, height)) {
        std::fprintf(stderr, "memory_bench: cannot write the picture\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = folder + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    if (platformInitialise() != 0) return 2;

    int status = 0;
    {
        StandIn standIn;
        // The Database opens its position channel at start; a source that answers stands in.
        DataTransportByPassingSourceTable sourceTable{};
        sourceTable.openHandler = [](Performer*, const char*, KalmoWord* handle) {
            *handle = 1;
            return 0;
        };
        sourceTable.closeHandler = [](Performer*, KalmoWord) { return 0; };
        InteractionInstance* passing = standIn.instance(Kind::passing);
        Performer* source = generateDataTransportByPassingPerformer(passing, "BenchSource", 0,
                                                                    &sourceTable, nullptr, nullptr);
        registerPerformer(passing, 1, source);
        DataTransportBySharingUserTable userTable{};
        userTable.notificationHandler = onlyNotification;
        userTable.broadcastHandler = [](Performer*) { return 0; };
        InteractionInstance* sharing = standIn.instance(Kind::sharing);
        Performer* user = generateDataTransportBySharingPerformer(sharing, "BenchUser", 0, nullptr,
                                                                  &userTable, nullptr);
        registerPerformer(sharing, 0, user);
        Performer* database = nullptr;
        if (!standIn.ok() || standIn.load("Database", &database) != 0 || !database) {
            std::fprintf(stderr, "memory_bench: cannot load the Database\n");
            return 2;
        }
        standIn.join(database, Kind::events);
        standIn.join(database, Kind::sharing, {1});
        standIn.join(database, Kind::passing, {0});
        if (standIn.startComponent(database) != 0) return 2;

        const double before = statusBytes("VmRSS");
        const std::string url = "file:" + picture;
        LoadMapRequest request{"map", url.c_str(), createSyncSignal(0, 0), -99, 0, 0, 0};
        standIn.distribute(eventLoadMap, reinterpret_cast<KalmoWord>(&request));
        receiveSyncSignal(-1, request.signal);
        deleteSyncSignal(request.signal);
        const double after = statusBytes("VmRSS");
        const double peak = statusBytes("VmHWM");
        if (request.result != 0) {
            std::fprintf(stderr, "memory_bench: the load failed with %ld\n",
                         static_cast<long>(request.result));
            return 1;
        }

        // The bitmap's bytes as the map holds them.
        KalmoWord query = 0;
        KalmoWord* items = nullptr;
        int count = 0;
        double bitmapBytes = 0;
        if (userTable.open(user, "database:/map", &query, &items, &count) == 0 && count == 1) {
            void* data = nullptr;
            int size = 0;
            DatabaseReleaseRoutine release = nullptr;
            userTable.access(user, items[0], 0, reinterpret_cast<KalmoWord>(&data),
                             reinterpret_cast<KalmoWord>(&size),
                             reinterpret_cast<KalmoWord>(&release));
            const auto* map = static_cast<MapPayload*>(data);
            PlatformSize pixels{};
            int bytesPerRow = 0;
            if (map && map->picture && bitmapGetSize(map->picture->bitmap, &pixels) &&
                bitmapGetPixels(map->picture->bitmap, &bytesPerRow))
                bitmapBytes = static_cast<double>(bytesPerRow) * pixels.height;
            userTable.close(user, query, 0);
        }
        std::free(items);
        if (bitmapBytes <= 0) {
            std::fprintf(stderr, "memory_bench: the loaded map has no bitmap to measure\n");
            return 1;
        }
        const double bound = 1.15 * bitmapBytes + 60 * megabyte;
        std::printf("picture: %d x %d JPEG, %.1f MB on disk\n", width, height,
                    std::filesystem::file_size(picture) / megabyte);
        std::printf("bitmap bytes: %.1f MB\n", bitmapBytes / megabyte);
        std::printf("resident before the load: %.1f MB\n", before / megabyte);
        std::printf("resident with the map loaded: %.1f MB\n", after / megabyte);
        std::printf("peak resident: %.1f MB\n", peak / megabyte);
        std::printf("target: resident <= 1.15 x bitmap + 60 MB = %.1f MB (%s)\n", bound / megabyte,
                    after <= bound ? "met" : "missed");
        std::printf("resident with the map / bitmap bytes: %.3f (target %.3f)\n",
                    after / bitmapBytes, bound / bitmapBytes);
        standIn.unload(database);
        unregisterPerformer(sharing, 0, user);
        deleteDataTransportBySharingPerformer(sharing, user);
        unregisterPerformer(passing, 1, source);
        deleteDataTransportByPassingPerformer(passing, source);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
