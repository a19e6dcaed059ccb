// Renders an 800 x 600 view over an 8000 x 6000 calibrated map at several scales, from the
// map's own resolution to 1:1000, once at a fresh zoom and once more at the same zoom, and
// compares each with a plain Qt draw of the same source rectangle into the same target.
// The last line is the worst ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "map_scene.h"

using namespace bench_scene;

int main() {
    bench_scene::MapScene scene;
    if (!scene.build()) return 1;
    tavlo::ViewState& state = scene.state;
    tavlo::MapEntry& entry = scene.entry;
    Image& picture = scene.picture;
    const std::int64_t D = scene.degreesPerPixel;
    const std::int64_t f = scene.factor;
    const std::int64_t left = scene.left, top = scene.top;

    const tavlo::ScreenRect area{0, 0, viewW - 1, viewH - 1};
    const PlatformRect target{0, 0, viewW, viewH};
    double worst = 0;
    for (int scale : {ownScale, 10000, 5000, 2000, 1000}) {
        state.frame.zoom = scale * D;
        // Somewhat off the map's centre, so that no grid happens to line up.
        tavlo::centreOn(state.frame, left + mapW * f / 3 + 12345, top + mapH * f / 3 + 6789,
                        state.view);
        const std::int64_t z = state.frame.zoom;
        const std::int64_t wx0 = state.frame.originX * z - left,
                           wy0 = state.frame.originY * z - top;
        const std::int64_t wx1 = (state.frame.originX + viewW) * z - left;
        const std::int64_t wy1 = (state.frame.originY + viewH) * z - top;
        const PlatformRect source{static_cast<int>(wx0 / f), static_cast<int>(wy0 / f),
                                  static_cast<int>((wx1 + f - 1) / f),
                                  static_cast<int>((wy1 + f - 1) / f)};
        std::vector<double> fresh, again, plain;
        for (int r = 0; r < rounds; ++r) {
            tavlo::releaseScaledPicture(entry);
            fresh.push_back(timeOnce([&] { tavlo::composeView(state, area); }));
            again.push_back(timeOnce([&] { tavlo::composeView(state, area); }));
            plain.push_back(timeOnce(
                [&] { dcDrawBitmap(state.draw.surface, &target, picture.bitmap, &source); }));
        }
        const double reference = median(plain);
        const double freshRatio = median(fresh) / reference;
        const double againRatio = median(again) / reference;
        std::printf(
            "1:%-6d source %dx%d  view fresh %.3f ms (%.2f), same zoom %.3f ms (%.2f), Qt draw "
            "%.3f ms\n",
            scale, source.right - source.left, source.bottom - source.top, median(fresh),
            freshRatio, median(again), againRatio, reference);
        worst = std::max({worst, freshRatio, againRatio});
    }
    scene.release();
    std::printf("render ratio (worst, view against Qt draw): %.2f\n", worst);
    return 0;
}
