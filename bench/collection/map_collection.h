// What the collection benchmarks share: a folder of large JPEG maps (a few different pictures,
// the rest hard links to them), a bare map view that holds them as a restored profile would
// (checked, not decoded), and drawing it until every picture in view has arrived.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "view_state.h"

namespace orvik_bench {

struct CollectionOptions {
    int maps = 200;
    int width = 4000, height = 3000;
    int viewWidth = 800, viewHeight = 600;
    int columns = 20;
};

class MapCollection {
public:
    explicit MapCollection(const CollectionOptions& options);
    ~MapCollection();
    MapCollection(const MapCollection&) = delete;
    MapCollection& operator=(const MapCollection&) = delete;

    // False with the reason on standard error when the pictures or the view could not be made.
    bool ready() const { return ready_; }
    tavlo::ViewState& state() { return state_; }
    const std::vector<std::unique_ptr<tavlo::MapEntry>>& entries() const { return entries_; }

    // Zooms to every map; centres on map i at one display pixel per picture pixel.
    void fullView();
    void centreOn(int i);
    // Composes the view until no picture in it is still on its way; false after a minute.
    bool drawUntilComplete();
    // Composes the whole view once.
    void draw();

private:
    CollectionOptions options_;
    std::string folder_;
    tavlo::ViewState state_;
    std::vector<Image*> pictures_;
    std::vector<std::unique_ptr<tavlo::MapEntry>> entries_;
    std::int64_t resolution_ = 0;
    bool ready_ = false;
};

// Writes a map-like JPEG of w x h (smooth areas, lines and grain, so that it compresses as
// scans do) from a child process, so that encoding costs the calling process nothing.
bool writeMapJpegInChild(const std::string& path, int width, int height, int seed);

// The resident size of the process in bytes (VmRSS of /proc/self/status).
double residentBytes();

} // namespace orvik_bench
