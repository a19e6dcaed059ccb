// The Database's two hot paths, each against a reference run side by side in the same run:
//  - position: a position update with 50 maps and 10 open map queries against the same update
//    with no maps and no map queries (the LAI query open in both). A ratio near 1 says that an
//    update touches only the LAI queries, whatever else is loaded.
//  - load: a load-map request for a large picture against produceImage of the same file. A
//    ratio near 1 says loading a map costs its decoding and nothing of the same order beside.
// The mode is the first argument; the last line printed is the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_picture.h"
#include "database/records.h"
#include "kalmo.h"
#include "map_load.h"
#include "platform/window.h"
#include "position_source.h"
#include "positioning/receiver_record.h"
#include "standin.h"
#include "../common/median.h"

namespace {

using orvik_standin::Kind;
using orvik_standin::StandIn;

using Receiver = nimbra::ReceiverRecord;

int notificationsSeen = 0;

// A Database in a stand-in application, with one user and a position source of our own.
class Setup {
public:
    Setup() {
        if (!source_.ok()) std::abort();
        userTable_.notificationHandler = [](Performer*, KalmoWord, KalmoWord, KalmoWord,
                                            KalmoWord) {
            ++notificationsSeen;
            return 0;
        };
        userTable_.broadcastHandler = [](Performer*) { return 0; };
        user_ = generateDataTransportBySharingPerformer(
            standIn_.instance(Kind::sharing), "BenchUser", 0, nullptr, &userTable_, nullptr);
        registerPerformer(standIn_.instance(Kind::sharing), 0, user_);
        if (standIn_.load("Database", &database_) != 0 || database_ == nullptr) std::abort();
        standIn_.join(database_, Kind::events);
        standIn_.join(database_, Kind::sharing, {1});
        standIn_.join(database_, Kind::passing, {0});
        if (standIn_.startComponent(database_) != 0) std::abort();
    }
    ~Setup() {
        standIn_.unload(database_);
        unregisterPerformer(standIn_.instance(Kind::sharing), 0, user_);
        deleteDataTransportBySharingPerformer(standIn_.instance(Kind::sharing), user_);
    }

    KalmoWord open(const char* query) {
        KalmoWord handle = 0;
        KalmoWord* items = nullptr;
        int count = 0;
        if (userTable_.open(user_, query, &handle, &items, &count) != 0) std::abort();
        std::free(items);
        return handle;
    }

    int loadMap(const std::string& path) {
        return static_cast<int>(orvik_test::requestMapLoad(standIn_, "file:" + path, -1).result);
    }

    void pipe(const Receiver& record) { source_.pipe(&record, sizeof record); }

private:
    StandIn standIn_;
    orvik_standin::PositionSource source_{standIn_.instance(Kind::passing)};
    DataTransportBySharingUserTable userTable_{};
    Performer* user_ = nullptr;
    Performer* database_ = nullptr;
};

// Noise, so that nothing in the picture compresses or repeats.
std::string writeBmp(const std::string& path, int width, int height) {
    std::uint32_t noise = 1;
    return orvik_test::writeBmp(path, width, height, 0, [&noise](int, int, unsigned char* bgr) {
        for (int i = 0; i < 3; ++i) {
            noise = noise * 1664525u + 1013904223u;
            bgr[i] = static_cast<unsigned char>(noise >> 24);
        }
    });
}

template <typename Work>
double secondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int positionBench(const std::string& folder) {
    constexpr int maps = 50;
    constexpr int mapQueries = 10;
    constexpr int updates = 20000;
    constexpr int rounds = 9;
    Setup loaded;
    Setup bare;
    const std::string picture = writeBmp(folder + "/small.bmp", 16, 16);
    for (int i = 0; i < maps; ++i) {
        if (loaded.loadMap(picture) != 0) std::abort();
    }
    for (int i = 0; i < mapQueries; ++i)
        loaded.open(i % 2 ? "database:/map" : "database:/map?filter=id=0");
    loaded.open("database:/lai");
    bare.open("database:/lai");

    std::int64_t step = 0;
    const auto run = [&step](Setup& setup) {
        for (int i = 0; i < updates; ++i) {
            ++step;
            setup.pipe(Receiver{1, 7, {}, -step, step, 0, 0});
        }
    };
    std::vector<double> withMaps;
    std::vector<double> without;
    notificationsSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        withMaps.push_back(secondsOf([&] { run(loaded); }));
        without.push_back(secondsOf([&] { run(bare); }));
    }
    const int expected = 3 * updates * rounds * 2;
    std::printf("position updates per run: %d; notifications %d (expected %d)\n", updates,
                notificationsSeen, expected);
    const double a = bench::median(withMaps) / updates * 1e9;
    const double b = bench::median(without) / updates * 1e9;
    std::printf("with %d maps and %d map queries: %.0f ns per update\n", maps, mapQueries, a);
    std::printf("with no maps: %.0f ns per update\n", b);
    std::printf("position update ratio (50 maps, 10 queries / none): %.3f\n", a / b);
    return notificationsSeen == expected ? 0 : 1;
}

int loadBench(const std::string& folder) {
    constexpr int rounds = 7;
    Setup setup;
    const std::string picture = writeBmp(folder + "/large.bmp", 4000, 3000);
    std::vector<double> loads;
    std::vector<double> produces;
    for (int round = 0; round < rounds; ++round) {
        loads.push_back(secondsOf([&] {
            if (setup.loadMap(picture) != 0) std::abort();
        }));
        produces.push_back(secondsOf([&] {
            Image* image = produceImage(nullptr, picture.c_str());
            if (image == nullptr) std::abort();
            releaseImage(image);
        }));
    }
    const double a = bench::median(loads);
    const double b = bench::median(produces);
    std::printf("load-map request, 4000 x 3000 picture: %.1f ms\n", a * 1e3);
    std::printf("produceImage of the same file: %.1f ms\n", b * 1e3);
    std::printf("load ratio (load-map request / produceImage): %.3f\n", a / b);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "position";
    char pattern[] = "/tmp/database-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = std::string(folder) + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    if (platformInitialise() != 0) return 2;
    const int result = mode == "load" ? loadBench(folder) : positionBench(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
