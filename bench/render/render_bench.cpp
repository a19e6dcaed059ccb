// Renders an 800 x 600 view over an 8000 x 6000 calibrated map at several scales, from the
// map's own resolution to 1:1000, once at a fresh zoom and once more at the same zoom, and
// compares each with a plain Qt draw of the same source rectangle into the same target; then
// the same with the map drawn as a Mercator chart through its projection, and as a sheet turned
// by 10° through its affine model. The last line is the worst ratio of all three.
//
// With --maps N: a full view of N 4000 x 3000 maps, each drawn from its reduced picture, once
// with the stretched copies made afresh and once more at the same zoom, against a plain Qt
// draw of the same reduced pictures into the same rectangles.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <cmath>
#include <cstring>
#include <memory>

#include "database/records.h"
#include "fitted_model.h"
#include "map_collection.h"
#include "map_scene.h"

namespace {

using namespace bench_scene;

// The medians of the rounds and the view's against the Qt draw's.
struct Ratios {
    double fresh, again, reference, freshRatio, againRatio;
};
Ratios ratiosOf(const std::vector<double>& fresh, const std::vector<double>& again,
                const std::vector<double>& plain) {
    const double reference = bench::median(plain);
    return Ratios{bench::median(fresh), bench::median(again), reference,
                  bench::median(fresh) / reference, bench::median(again) / reference};
}

// The full view of a collection against drawing its reduced pictures with Qt.
int collectionRender(int maps) {
    orvik_bench::CollectionOptions options;
    options.maps = maps;
    orvik_bench::MapCollection collection(options);
    if (!collection.ready()) return 2;
    tavlo::ViewState& state = collection.state();
    collection.fullView();
    if (!collection.drawUntilComplete()) {
        std::fprintf(stderr, "the full view never completed\n");
        return 1;
    }
    // Each map's reduced picture and the display rectangle it covers.
    struct Plain {
        std::shared_ptr<const tavlo::DecodedPicture> picture;
        PlatformRect target, source;
    };
    std::vector<Plain> plainDraws;
    const tavlo::ViewFrame& f = state.frame;
    for (const auto& entry : collection.entries()) {
        const auto found = state.pictures->peek(entry->pictureKey);
        if (found.picture == nullptr) continue;
        const std::int64_t* r = entry->picture->pictureRectangle.scalars.wide;
        plainDraws.push_back(
            Plain{found.picture,
                  PlatformRect{static_cast<int>(r[0] / f.zoom - f.originX),
                               static_cast<int>(r[1] / f.zoom - f.originY),
                               static_cast<int>(r[2] / f.zoom - f.originX),
                               static_cast<int>(r[3] / f.zoom - f.originY)},
                  PlatformRect{0, 0, found.picture->width, found.picture->height}});
    }
    std::vector<double> fresh, again, plain;
    for (int r = 0; r < rounds; ++r) {
        for (const auto& entry : collection.entries()) tavlo::releaseScaledPicture(*entry);
        fresh.push_back(timeOnce([&] { collection.draw(); }));
        again.push_back(timeOnce([&] { collection.draw(); }));
        plain.push_back(timeOnce([&] {
            const PlatformRect all{0, 0, options.viewWidth, options.viewHeight};
            dcFillColour(state.draw.surface, &all, platformRgb(255, 255, 255));
            for (const Plain& p : plainDraws)
                dcDrawBitmap(state.draw.surface, &p.target, p.picture->bitmap, &p.source);
        }));
    }
    const Ratios r = ratiosOf(fresh, again, plain);
    const double freshRatio = r.freshRatio;
    const double againRatio = r.againRatio;
    std::printf(
        "%d maps in a full view, %zu reduced pictures (1/%d): view fresh %.3f ms (%.2f), "
        "same zoom %.3f ms (%.2f), Qt draw %.3f ms\n",
        maps, plainDraws.size(), plainDraws.empty() ? 0 : plainDraws.front().picture->denominator,
        r.fresh, freshRatio, r.again, againRatio, r.reference);
    std::printf("targets: fresh <= 1.5 (%s), same zoom <= 1.2 (%s)\n",
                freshRatio <= 1.5 ? "met" : "missed", againRatio <= 1.2 ? "met" : "missed");
    std::printf("render ratio (worst, view against Qt draw): %.2f\n",
                std::max(freshRatio, againRatio));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--maps") == 0) return collectionRender(std::atoi(argv[i + 1]));
    MapScene scene;
    if (!scene.build()) return 1;
    tavlo::ViewState& state = scene.state;
    tavlo::MapEntry& entry = scene.entry;
    Image& picture = scene.picture;
    const std::int64_t D = scene.degreesPerPixel;
    const std::int64_t f = scene.factor;
    const std::int64_t left = scene.left, top = scene.top;

    const tavlo::ScreenRect area{0, 0, viewW - 1, viewH - 1};
    const PlatformRect target{0, 0, viewW, viewH};
    const auto run = [&](const char* what) {
        std::printf("%s\n", what);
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
                // A fresh frame asks the model for its whole grid again.
                if (entry.fitted != nullptr) entry.fitted->grid = tavlo::ModelGridCache{};
                fresh.push_back(timeOnce([&] { tavlo::composeView(state, area); }));
                again.push_back(timeOnce([&] { tavlo::composeView(state, area); }));
                plain.push_back(timeOnce(
                    [&] { dcDrawBitmap(state.draw.surface, &target, picture.bitmap, &source); }));
            }
            const Ratios r = ratiosOf(fresh, again, plain);
            std::printf(
                "1:%-6d source %dx%d  view fresh %.3f ms (%.2f), same zoom %.3f ms (%.2f), Qt draw "
                "%.3f ms\n",
                scale, source.right - source.left, source.bottom - source.top, r.fresh,
                r.freshRatio, r.again, r.againRatio, r.reference);
            worst = std::max({worst, r.freshRatio, r.againRatio});
        }
        return worst;
    };
    const double northUp = run("north up, two samples");

    // The same picture as a Mercator chart: its corners tied to the same positions, its rows
    // even in northing, drawn through the projection; then as a sheet turned by 10°, drawn
    // through the inverse of its affine model.
    List* samples = listGenerate(0, nullptr);
    const double turn = 10 * 3.14159265358979 / 180;
    const auto setSamples = [&](bool turned) {
        while (!listIsEmpty(samples)) {
            std::free(reinterpret_cast<void*>(listAt(samples, listCreateIndex(samples, 1))));
            listRemove(samples, 1);
        }
        for (const auto& [px, py] : {std::pair{0, 0}, {mapW, 0}, {0, mapH}, {mapW, mapH}}) {
            auto* sample =
                static_cast<CalibrationSample*>(std::calloc(1, sizeof(CalibrationSample)));
            geometryInitObject(&sample->mapPoint.header, geometryKindPoint, geometryTypeMap);
            geometryInitObject(&sample->worldPoint.header, geometryKindPoint, geometryTypeWorld);
            geometrySetScalar(&sample->mapPoint.header, 0, px);
            geometrySetScalar(&sample->mapPoint.header, 1, py);
            const double dx = turned ? px * std::cos(turn) - py * std::sin(turn) : px;
            const double dy = turned ? px * std::sin(turn) + py * std::cos(turn) : py;
            geometrySetScalar(&sample->worldPoint.header, 0,
                              left + static_cast<std::int64_t>(dx * static_cast<double>(f)));
            geometrySetScalar(&sample->worldPoint.header, 1,
                              top + static_cast<std::int64_t>(dy * static_cast<double>(f)));
            listAdd(samples, 0, reinterpret_cast<KalmoWord>(sample));
        }
    };
    entry.samples = samples;
    const auto throughModel = [&](bool turned, const char* projection, const char* what) {
        setSamples(turned);
        {
            tavlo::ViewLock lock(state);
            tavlo::fitModel(entry, projection);
            if (tavlo::fittedModel(entry) == nullptr) {
                std::fprintf(stderr, "no model for %s\n", what);
                return -1.0;
            }
        }
        return run(what);
    };
    const double mercator =
        throughModel(false, "+proj=merc +datum=WGS84", "Mercator, four samples, through the model");
    const double turned = throughModel(true, "", "turned 10 degrees, four samples, affine");
    if (mercator < 0 || turned < 0) return 1;
    std::printf("worst north up %.2f, Mercator %.2f, turned %.2f\n", northUp, mercator, turned);
    const double worst = std::max({northUp, mercator, turned});
    tavlo::releaseScaledPicture(entry);
    entry.samples = nullptr;
    entry.fitted.reset();
    while (!listIsEmpty(samples)) {
        std::free(reinterpret_cast<void*>(listAt(samples, listCreateIndex(samples, 1))));
        listRemove(samples, 1);
    }
    listDelete(samples);
    scene.release();
    std::printf("render ratio (worst, view against Qt draw): %.2f\n", worst);
    return 0;
}
