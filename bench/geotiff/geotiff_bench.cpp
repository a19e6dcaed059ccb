// Decoding a large GeoTIFF map: produceImage (the decoder module's GDAL path) against
// gdal_translate of the same file to raw pixels, in one run, interleaved. The last line is the
// time ratio.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// An odd number of rounds makes the median a measured value, here the fourth of seven in sorted
// order.
constexpr int width = 6000;
constexpr int height = 4000;
constexpr int rounds = 7;

// The time covers starting the child, decoding, writing the raw file and waiting for the exit,
// whereas produceImage is timed inside this process. The raw file is removed after the clock has
// stopped, so the deletion costs nothing here and each run writes a new file.
double timeTranslate(const std::string& path, const std::string& raw) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::run({"gdal_translate", "-q", "-of", "ENVI", path.c_str(), raw.c_str()})) {
        std::fprintf(stderr, "gdal_translate failed\n");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    std::filesystem::remove(raw);
    return seconds(end - start);
}

} // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/geotiff-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    // The scratch folder serves as runtime folder only if the session has none, since the final 0
    // keeps an existing value.
    setenv("XDG_RUNTIME_DIR", folder, 0);
    const std::string source = std::string(folder) + "/map.ppm";
    const std::string path = std::string(folder) + "/map.tif";
    const std::string raw = std::string(folder) + "/map.raw";
    // The PPM only carries the pixels to gdal_translate, which is not started if saving fails. The
    // corners run from 8, 47 at the upper left to 11, 45 at the lower right: 3 degrees over 6000
    // pixels and 2 over 4000 both give 0.0005 degrees, so pixels are square.
    if (!bench::makeShadedMap(width, height).save(QString::fromStdString(source), "PPM") ||
        !bench::run({"gdal_translate", "-q", "-of", "GTiff", "-co", "COMPRESS=LZW", "-a_srs",
                     "EPSG:4326", "-a_ullr", "8", "47", "11", "45", source.c_str(),
                     path.c_str()})) {
        std::fprintf(stderr, "could not make %s\n", path.c_str());
        return 1;
    }
    std::filesystem::remove(source);
    std::printf("picture: %d x %d GeoTIFF, RGB, LZW, %.1f MB\n", width, height,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    // Neither side is timed cold: the decoder module and GDAL's drivers load once.
    timeProduce(path);
    timeTranslate(path, raw);
    std::vector<double> produced, reference;
    // Both sides read the same file in turn, so that changes in the machine's load tend to reach
    // both.
    for (int round = 0; round < rounds; ++round) {
        produced.push_back(timeProduce(path));
        reference.push_back(timeTranslate(path, raw));
    }
    const double ours = median(produced), theirs = median(reference);
    std::printf("produceImage median %.3f s, gdal_translate to raw median %.3f s over %d rounds\n",
                ours, theirs, rounds);
    std::filesystem::remove_all(folder);
    // Below 1 means that produceImage took less time than the child process.
    std::printf("GeoTIFF decode time ratio produceImage / gdal_translate: %.3f\n", ours / theirs);
    return 0;
}
