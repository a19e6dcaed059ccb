// Resident memory with one large map loaded through the Database's load-map request, against
// the bitmap's own bytes. A child process writes the JPEG first, so that encoding it costs
// this process nothing; the figures are then read from /proc/self/status: before the load
// (Qt, the framework and the Database started), after it, and the peak.
//
//   memory_bench [--width N] [--height N]
//
// With --maps N (and --budget MB), a profile's worth of 4000 x 3000 maps instead: the resident
// size after a full view of all of them and during a walk that centres the view on each in
// turn at one display pixel per picture pixel, against the picture budget + 100 MB.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <algorithm>

#include "database/records.h"
#include "map_collection.h"
#include "kalmo.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "standin.h"

namespace {

using orvik_standin::Kind;
using orvik_standin::StandIn;

// Kept as a double so that a byte count divided by it keeps its fraction. It is the same unit as
// the shift by 20 that turns --budget into bytes.
constexpr double megabyte = 1024.0 * 1024.0;

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole key match, not just its beginning. atof then skips the blanks and
    // stops at the unit: "VmRSS:  2048 kB" gives 2048 * 1024 = 2,097,152 bytes.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) * 1024;
    // A key that is not found reads as 0 bytes, not as an error.
    return 0;
}

int onlyNotification(Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord) { return 0; }

// Returns 2 if the collection cannot be set up and 1 if a view never finishes drawing. A missed
// target is only printed and still returns 0.
int collectionMemory(int maps, long budgetMegabytes) {
    // Read before the collection exists, so that the printed line can tell the process's own size
    // from what restoring the maps adds.
    const double before = orvik_bench::residentBytes();
    orvik_bench::CollectionOptions options;
    options.maps = maps;
    orvik_bench::MapCollection collection(options);
    if (!collection.ready()) return 2;
    tavlo::PictureCache& cache = *collection.state().pictures;
    // Without a positive --budget the cache keeps its own budget. The figure is read back from the
    // cache afterwards, so the bound follows whichever is in force. A budget of 256 becomes
    // 268,435,456 bytes.
    if (budgetMegabytes > 0) cache.setBudget(static_cast<std::size_t>(budgetMegabytes) << 20);
    const double budget = static_cast<double>(cache.budget());
    const double bound = budget + 100 * megabyte;
    const double restored = orvik_bench::residentBytes();

    // Each reading waits for drawUntilComplete, because a half-drawn view would not yet hold all
    // its pictures and would look too small.
    collection.fullView();
    if (!collection.drawUntilComplete()) {
        std::fprintf(stderr, "memory_bench: the full view never completed\n");
        return 1;
    }
    const double full = orvik_bench::residentBytes();
    const double fullHeld = static_cast<double>(cache.heldBytes());
    // Both peaks are sampled once per map, after its view is complete; a short rise while drawing
    // does not show in them.
    double walkPeak = 0;
    double walkHeldPeak = 0;
    for (int i = 0; i < maps; ++i) {
        collection.centreOn(i);
        if (!collection.drawUntilComplete()) {
            std::fprintf(stderr, "memory_bench: map %d never completed\n", i);
            return 1;
        }
        walkPeak = std::max(walkPeak, orvik_bench::residentBytes());
        walkHeldPeak = std::max(walkHeldPeak, static_cast<double>(cache.heldBytes()));
    }
    const double walked = orvik_bench::residentBytes();
    // The size at the end of the walk is printed but left out here; the target is judged on the
    // full view and the samples taken at each map.
    const double worst = std::max(full, walkPeak);
    // One map is 4000 * 3000 * 4 = 48,000,000 bytes, or 45.8 MB. The 4000.0 moves the product to
    // double at the first step; in int it would overflow from 45 maps on.
    std::printf("%d maps of 4000 x 3000 (every bitmap in full: %.1f MB), %d decodes\n", maps,
                maps * 4000.0 * 3000 * 4 / megabyte, cache.decodes());
    std::printf("picture budget %.1f MB; resident before %.1f MB, restored %.1f MB\n",
                budget / megabyte, before / megabyte, restored / megabyte);
    std::printf("full view: resident %.1f MB, pictures held %.1f MB\n", full / megabyte,
                fullHeld / megabyte);
    std::printf(
        "walk: resident at most %.1f MB, at the end %.1f MB, pictures held at most %.1f MB\n",
        walkPeak / megabyte, walked / megabyte, walkHeldPeak / megabyte);
    std::printf("target: resident <= budget + 100 MB = %.1f MB (%s)\n", bound / megabyte,
                worst <= bound ? "met" : "missed");
    std::printf("resident (worst) / (budget + 100 MB): %.3f\n", worst / bound);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int width = 8000, height = 6000;
    int maps = 0;
    long budgetMegabytes = 0;
    // Options are read as name and value pairs. A last name without a value is ignored, and an
    // unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--maps")) maps = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--budget")) budgetMegabytes = std::atol(argv[i + 1]);
    }
    // Leaves before the temporary folder is made, so this mode has nothing of its own to remove.
    if (maps > 0) return collectionMemory(maps, budgetMegabytes);
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/memory-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 2;
    const std::string folder = made;
    const std::string picture = folder + "/large.jpg";
    // VmHWM covers the whole life of the process: an encoder's buffers used here would stay in the
    // printed peak even after they were freed.
    if (!orvik_bench::writeMapJpegInChild(picture, width, height, 0)) {
        std::fprintf(stderr, "memory_bench: cannot write the picture\n");
        return 2;
    }
    // The last argument 0 keeps a value the caller has already set. Qt reads these variables when
    // it starts, so both must be set before platformInitialise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = folder + "/runtime";
    std::filesystem::create_directories(runtime);
    // A runtime directory is expected to be open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    if (platformInitialise() != 0) return 2;

    int status = 0;
    {
        // Lives in an inner block so that it is gone before the folder with the picture is
        // removed.
        StandIn standIn;
        // The Database opens its position channel at start; a source that answers stands in.
        DataTransportByPassingSourceTable sourceTable{};
        // Accepts whatever name is asked for. A fixed handle is enough because closeHandler
        // ignores it, and no record is ever sent through this channel.
        sourceTable.openHandler = [](Performer*, const char*, KalmoWord* handle) {
            *handle = 1;
            return 0;
        };
        sourceTable.closeHandler = [](Performer*, KalmoWord) { return 0; };
        InteractionInstance* passing = standIn.instance(Kind::passing);
        Performer* source = generateDataTransportByPassingPerformer(passing, "BenchSource", 0,
                                                                    &sourceTable, nullptr, nullptr);
        // The source takes number 1 on the passing instance and the Database joins with {0}; on
        // sharing it is the other way round, with the user at 0 and the Database at 1. Both are
        // registered before the Database starts, since it opens its position channel then.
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

        // Taken once the Database runs, so that its start is not counted as part of the map.
        const double before = statusBytes("VmRSS");
        const std::string url = "file:" + picture;
        // The request and the url it points into are locals of this block, so the signal must have
        // been received before the result is read or either of them goes away.
        LoadMapRequest request{"map", url.c_str(), createSyncSignal(0, 0), -99, 0, 0, 0};
        standIn.distribute(eventLoadMap, reinterpret_cast<KalmoWord>(&request));
        receiveSyncSignal(-1, request.signal);
        deleteSyncSignal(request.signal);
        const double after = statusBytes("VmRSS");
        // The peak is only printed; the target below is judged on the size after the load.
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
        // Exactly one map is expected, the one just loaded. With any other count bitmapBytes stays
        // 0 and the run ends below as a failure.
        if (userTable.open(user, "database:/map", &query, &items, &count) == 0 && count == 1) {
            void* data = nullptr;
            int size = 0;
            DatabaseReleaseRoutine release = nullptr;
            // The call hands its results back through the three addresses; only the data pointer
            // is used here.
            userTable.access(user, items[0], 0, reinterpret_cast<KalmoWord>(&data),
                             reinterpret_cast<KalmoWord>(&size),
                             reinterpret_cast<KalmoWord>(&release));
            const auto* map = static_cast<MapPayload*>(data);
            PlatformSize pixels{};
            int bytesPerRow = 0;
            // The tests run from left to right, so a missing payload or picture is never followed.
            // Bytes per row times height also counts any padding at the row ends, which width
            // times pixel size would miss.
            if (map && map->picture && bitmapGetSize(map->picture->bitmap, &pixels) &&
                bitmapGetPixels(map->picture->bitmap, &bytesPerRow))
                bitmapBytes = static_cast<double>(bytesPerRow) * pixels.height;
            // Comes after the measurement, because the payload is the Database's and is read only
            // while the query is open.
            userTable.close(user, query, 0);
        }
        // The list of items is the caller's to free; if the query gave none, the pointer is still
        // null and free does nothing.
        std::free(items);
        // Also keeps the ratios below from dividing by zero.
        if (bitmapBytes <= 0) {
            std::fprintf(stderr, "memory_bench: the loaded map has no bitmap to measure\n");
            return 1;
        }
        // With 32,000 bytes per row and 6000 rows the bitmap has 192,000,000 bytes, 183.1 MB, and
        // the bound is 1.15 * 183.1 + 60 = 270.6 MB.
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
        // The Database goes first, while the source and the user it talks to still exist. Each of
        // those is then unregistered before it is deleted.
        standIn.unload(database);
        unregisterPerformer(sharing, 0, user);
        deleteDataTransportBySharingPerformer(sharing, user);
        unregisterPerformer(passing, 1, source);
        deleteDataTransportByPassingPerformer(passing, source);
    }
    // With an error code remove_all does not throw, so a failed clean-up cannot change the
    // outcome.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
