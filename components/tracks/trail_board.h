// What the map view draws over the maps besides the avatar: the recorded trail, earlier
// tracks of the last day, and the tracks, routes and waypoints of opened GPX files, all in
// world units. Shared between the recorder, the application and the map view's drawing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gpx_document.h"

namespace tracks {

// World units: 2^54 per degree, x east, y south.
struct WorldPoint {
    std::int64_t x;
    std::int64_t y;
};

WorldPoint worldPointOf(double latitude, double longitude);

// The bounds of a run of a line's points, corners included.
struct WorldBox {
    std::int64_t x0, y0, x1, y1;
};

// A line's points, and the bounds of each run of pointsPerBox of them (the last run's with
// the point that ends the run before it), so that a drawer passes over the runs out of view.
// Coarser copies of the line keep only points at least a step apart (2^38 world units, about
// 1.7 m, in the finest, four times that in each next): a drawer takes the coarsest whose step
// is below its pixel, and draws a day's track at a small scale in the time of its pixels.
struct TrailLine {
    static constexpr std::size_t pointsPerBox = 128;
    static constexpr int coarseLevels = 8;
    static constexpr int finestStepShift = 38;
    std::vector<WorldPoint> points;
    std::vector<WorldBox> boxes;
    std::vector<TrailLine> coarser; // coarseLevels of them once a point came
    void add(WorldPoint point);
    // The copy to draw at zoom world units per pixel: this line or one of its coarser ones.
    const TrailLine& forZoom(std::int64_t zoom) const;

private:
    void keep(WorldPoint point);
};

struct TrailMark {
    WorldPoint at;
    std::string name;
};

// One source's lines and marks: the recording, the last day's files, or an opened file.
struct TrailLayer {
    std::string source; // the file's path; empty for the recording and its day
    std::vector<TrailLine> lines;
    std::vector<TrailMark> marks;
};

// The layer of a whole document: its tracks' segments and its routes as lines, its waypoints
// as marks.
TrailLayer layerOf(const GpxDocument& document, const std::string& source);

class TrailBoard {
public:
    // The recording's newest point; newLine starts another line (a new segment or recording).
    void appendRecorded(const GpxPoint& point, bool newLine);
    // Earlier tracks shown with the recording (the last day's).
    void setHistory(TrailLayer history);
    // The recording ended: its lines go to the history.
    void retireRecorded();
    // An opened file's layer, replacing one of the same source.
    void putLayer(TrailLayer layer);
    void removeLayer(const std::string& source);

    // Calls visit(const TrailLayer&) for the history, the recording and every opened layer,
    // under the board's lock.
    template <typename Visit>
    void visit(Visit&& visit) const {
        std::lock_guard<std::mutex> hold(lock_);
        visit(history_);
        visit(recorded_);
        for (const TrailLayer& layer : opened_) visit(layer);
    }

private:
    mutable std::mutex lock_;
    TrailLayer history_;
    TrailLayer recorded_;
    std::vector<TrailLayer> opened_;
};

} // namespace tracks
