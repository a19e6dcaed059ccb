// The map view's frame over an 8000 x 6000 calibrated map with a 100 000-point trail across it,
// from the whole map in the view to 1:1000, fresh zoom and same zoom, against a plain Qt draw of
// the same source rectangle. The last line gives the worst ratios, held to the render
// benchmark's targets (1.5 fresh, 1.2 same zoom).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "map_scene.h"
#include "trail_drawing.h"

using namespace bench_scene;

constexpr int trailPoints = 100000;

int main() {
    bench_scene::MapScene scene;
    if (!scene.build()) return 1;
    tavlo::ViewState& state = scene.state;
    tavlo::MapEntry& entry = scene.entry;
    const std::int64_t D = scene.degreesPerPixel;
    const std::int64_t f = scene.factor;
    const std::int64_t left = scene.left, top = scene.top;

    // A day of cycling over the map: 100 000 fixes 5 m apart, the heading wandering a few
    // degrees from fix to fix and turning back at the map's edges, in ten recordings.
    tracks::TrailBoard board;
    const double mapDegreesX = static_cast<double>(mapW * f) / geometryWorldUnitsPerDegree;
    const double mapDegreesY = static_cast<double>(mapH * f) / geometryWorldUnitsPerDegree;
    const double stepDegrees = 5.0 / 111000.0;
    std::srand(16);
    double longitude = 8.0 + mapDegreesX / 3, latitude = 47.0 - mapDegreesY / 3, heading = 0.7;
    for (int i = 0; i < trailPoints; ++i) {
        heading += (std::rand() / static_cast<double>(RAND_MAX) - 0.5) * 0.2;
        double nextX = longitude + stepDegrees * std::cos(heading) / std::cos(47.0 * M_PI / 180);
        double nextY = latitude + stepDegrees * std::sin(heading);
        if (nextX < 8.0 || nextX > 8.0 + mapDegreesX || nextY > 47.0 ||
            nextY < 47.0 - mapDegreesY) {
            heading += M_PI;
            continue;
        }
        longitude = nextX;
        latitude = nextY;
        tracks::GpxPoint point;
        point.longitude = longitude;
        point.latitude = latitude;
        board.appendRecorded(point, i % 10000 == 0);
    }

    const tavlo::ScreenRect area{0, 0, viewW - 1, viewH - 1};
    const PlatformRect target{0, 0, viewW, viewH};
    double worstFresh = 0, worstAgain = 0;
    const auto withTrail = [&] {
        tavlo::composeView(state, area);
        tavlo::drawTrailBoard(state, board, area);
    };
    // From the whole map on the screen, where every point falls in the view, to 1:1000.
    for (int scale : {ownScale * 10, ownScale, 5000, 1000}) {
        state.frame.zoom = scale * D;
        tavlo::centreOn(state.frame, left + mapW * f / 3 + 12345, top + mapH * f / 3 + 6789,
                        state.view);
        const std::int64_t z = state.frame.zoom;
        const std::int64_t wx0 = std::max<std::int64_t>(0, state.frame.originX * z - left),
                           wy0 = std::max<std::int64_t>(0, state.frame.originY * z - top);
        const std::int64_t wx1 =
            std::min<std::int64_t>(mapW * f, (state.frame.originX + viewW) * z - left);
        const std::int64_t wy1 =
            std::min<std::int64_t>(mapH * f, (state.frame.originY + viewH) * z - top);
        const PlatformRect source{static_cast<int>(wx0 / f), static_cast<int>(wy0 / f),
                                  static_cast<int>((wx1 + f - 1) / f),
                                  static_cast<int>((wy1 + f - 1) / f)};
        std::vector<double> fresh, again, plain, mapOnly;
        for (int r = 0; r < rounds; ++r) {
            tavlo::releaseScaledPicture(entry);
            fresh.push_back(timeOnce(withTrail));
            again.push_back(timeOnce(withTrail));
            mapOnly.push_back(timeOnce([&] { tavlo::composeView(state, area); }));
            plain.push_back(timeOnce(
                [&] { dcDrawBitmap(state.draw.surface, &target, scene.picture.bitmap, &source); }));
        }
        const double reference = bench::median(plain);
        const double freshRatio = bench::median(fresh) / reference;
        const double againRatio = bench::median(again) / reference;
        std::printf(
            "1:%-7d view+trail fresh %.3f ms (%.2f), same zoom %.3f ms (%.2f); view "
            "alone %.3f ms; Qt draw %.3f ms\n",
            scale, bench::median(fresh), freshRatio, bench::median(again), againRatio,
            bench::median(mapOnly), reference);
        worstFresh = std::max(worstFresh, freshRatio);
        worstAgain = std::max(worstAgain, againRatio);
    }
    scene.release();
    std::printf(
        "trail render ratio (worst fresh zoom / worst same zoom, view with a %d-point "
        "trail against Qt draw): %.2f / %.2f\n",
        trailPoints, worstFresh, worstAgain);
    return 0;
}
