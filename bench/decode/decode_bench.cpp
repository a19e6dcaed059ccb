// Decoding a large map: produceImage against djpeg on the same JPEG, in one run, interleaved.
// Also the memory a decoded picture costs against its bitmap's width x height x 4 bytes.
// The last line is the time ratio.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/child_run.h"
#include "../common/produce_timing.h"
#include "../common/shaded_map.h"
#include "kalmo/image.h"

namespace {

using bench::median;
using bench::seconds;
using bench::timeProduce;

constexpr int width = 8000;
constexpr int height = 6000;
constexpr int rounds = 11;

double timeDjpeg(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::run({"djpeg", "-outfile", "/dev/null", path.c_str()})) {
        std::fprintf(stderr, "djpeg failed\n");
        std::exit(1);
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

} // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char runtime[] = "/tmp/decode-bench-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", runtime, 0);
    const std::string path = std::string(runtime) + "/map.jpg";
    {
        const QImage map = bench::makeShadedMap(width, height);
        if (!map.save(QString::fromStdString(path), "JPG", 85)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("picture: %d x %d JPEG, %.1f MB\n", width, height,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    // The first production loads the decoder module; neither side is timed cold.
    timeProduce(path);
    timeDjpeg(path);

    // Memory: the peak while one picture is produced and what stays while it is held.
    const long before = statusKilobytes("VmRSS:");
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    Image* held = produceImage(nullptr, path.c_str());
    const long peak = statusKilobytes("VmHWM:");
    const long holding = statusKilobytes("VmRSS:");
    releaseImage(held);
    const double bitmapKilobytes = static_cast<double>(width) * height * 4 / 1024;
    std::printf("memory: bitmap %.0f kB; held %+ld kB (%.3f x), peak %+ld kB (%.3f x)\n",
                bitmapKilobytes, holding - before, (holding - before) / bitmapKilobytes,
                peak - before, (peak - before) / bitmapKilobytes);

    std::vector<double> produced;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
        produced.push_back(timeProduce(path));
        reference.push_back(timeDjpeg(path));
    }
    const double ours = median(produced);
    const double theirs = median(reference);
    std::printf("produceImage median %.3f s, djpeg median %.3f s over %d rounds\n", ours, theirs,
                rounds);
    std::filesystem::remove_all(runtime);
    std::printf("decode time ratio produceImage / djpeg: %.3f\n", ours / theirs);
    return 0;
}
