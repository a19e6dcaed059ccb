// The shared board of lines and marks to draw.
#include "trail_board.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "kalmo/geometry.h"

namespace tracks {
namespace {

constexpr double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);

TrailLine lineOf(const std::vector<GpxPoint>& points) {
    TrailLine line;
    line.points.reserve(points.size());
    for (const GpxPoint& point : points) line.add(worldPointOf(point.latitude, point.longitude));
    return line;
}

// The box must already hold a real point: starting from zeros would stretch it to the origin.
void widen(WorldBox& box, WorldPoint point) {
    box.x0 = std::min(box.x0, point.x);
    box.y0 = std::min(box.y0, point.y);
    box.x1 = std::max(box.x1, point.x);
    box.y1 = std::max(box.y1, point.y);
}

} // namespace

// The first point enters every level. After that a level takes a point that is a full step away on
// either axis: one 2^39 units east of the last enters level 0 (step 2^38) and stops at level 1
// (step 2^40).
void TrailLine::add(WorldPoint point) {
    keep(point);
    // Made here and not on construction, since each copy is a TrailLine itself and would make
    // copies without end.
    if (coarser.empty()) coarser.resize(coarseLevels);
    for (int level = 0; level < coarseLevels; ++level) {
        TrailLine& copy = coarser[level];
        const std::int64_t step = std::int64_t{1} << (finestStepShift + 2 * level);
        if (!copy.points.empty()) {
            const WorldPoint last = copy.points.back();
            // Wider steps keep fewer points still: none of the coarser ones takes this one.
            if (std::abs(point.x - last.x) < step && std::abs(point.y - last.y) < step) break;
        }
        // keep() and not add(), so that the copies get boxes but no coarser copies of their own.
        copy.keep(point);
    }
}

// Tries the widest step first. At a zoom of 2^41 the steps from 2^52 down to 2^42 are too wide,
// and level 1 with 2^40 is returned; below 2^38 it is the full line. The reference points into
// this line and must not outlive it or a change to it.
const TrailLine& TrailLine::forZoom(std::int64_t zoom) const {
    for (int level = static_cast<int>(coarser.size()) - 1; level >= 0; --level) {
        if ((std::int64_t{1} << (finestStepShift + 2 * level)) <= zoom) return coarser[level];
    }
    return *this;
}

void TrailLine::keep(WorldPoint point) {
    // A run's box holds the point before the run too, so that the segment joining the runs
    // belongs to one of them.
    if (points.size() % pointsPerBox == 0) {
        boxes.push_back(WorldBox{point.x, point.y, point.x, point.y});
        // Read before the new point is pushed, while back() is still the previous one: point 128
        // opens the second box, which then also covers point 127.
        if (!points.empty()) widen(boxes.back(), points.back());
    }
    widen(boxes.back(), point);
    points.push_back(point);
}

// Latitude grows north and y south, hence the sign: latitude 1, longitude -2 gives x = -2^55, y =
// -2^54.
WorldPoint worldPointOf(double latitude, double longitude) {
    return {static_cast<std::int64_t>(std::llround(longitude * unitsPerDegree)),
            static_cast<std::int64_t>(std::llround(-latitude * unitsPerDegree))};
}

TrailLayer layerOf(const GpxDocument& document, const std::string& source) {
    TrailLayer layer;
    layer.source = source;
    for (const GpxTrack& track : document.tracks) {
        for (const GpxSegment& segment : track.segments) {
            if (!segment.points.empty()) layer.lines.push_back(lineOf(segment.points));
        }
    }
    for (const GpxRoute& route : document.routes) {
        if (!route.points.empty()) layer.lines.push_back(lineOf(route.points));
        for (const GpxPoint& point : route.points) {
            // A route's unnamed points only shape its line, while waypoints below become marks
            // with or without a name.
            if (!point.name.empty())
                layer.marks.push_back({worldPointOf(point.latitude, point.longitude), point.name});
        }
    }
    for (const GpxPoint& point : document.waypoints)
        layer.marks.push_back({worldPointOf(point.latitude, point.longitude), point.name});
    return layer;
}

void TrailBoard::appendRecorded(const GpxPoint& point, bool newLine) {
    std::lock_guard<std::mutex> hold(lock_);
    if (newLine || recorded_.lines.empty()) recorded_.lines.emplace_back();
    recorded_.lines.back().add(worldPointOf(point.latitude, point.longitude));
}

void TrailBoard::setHistory(TrailLayer history) {
    std::lock_guard<std::mutex> hold(lock_);
    history_ = std::move(history);
}

void TrailBoard::retireRecorded() {
    std::lock_guard<std::mutex> hold(lock_);
    for (TrailLine& line : recorded_.lines) history_.lines.push_back(std::move(line));
    recorded_.lines.clear();
}

void TrailBoard::putLayer(TrailLayer layer) {
    std::lock_guard<std::mutex> hold(lock_);
    for (TrailLayer& existing : opened_) {
        if (existing.source == layer.source) {
            existing = std::move(layer);
            return;
        }
    }
    opened_.push_back(std::move(layer));
}

void TrailBoard::removeLayer(const std::string& source) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(opened_, [&](const TrailLayer& layer) { return layer.source == source; });
}

} // namespace tracks
