// Renders an 800 x 600 view over an 8000 x 6000 calibrated map at several scales, from the
// map's own resolution to 1:1000, once at a fresh zoom and once more at the same zoom, and
// compares each with a plain Qt draw of the same source rectangle into the same target; then
// the same with the map drawn in Mercator, through its fitted model. The last line is the
// worst ratio of both.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "database/records.h"
#include "fitted_model.h"
#include "kalmo.h"
#include "platform/platform.h"
#include "view_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int viewW = 800, viewH = 600;
constexpr int mapW = 8000, mapH = 6000;
constexpr int rounds = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeOnce(F f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platformInitialise();
    initConcurrency();

    tavlo::ViewState state;
    state.viewLock = createMutex();
    state.queueLock = createMutex();
    state.degreesPerPixel = geometryConvertDistanceToDegree(25.4 / 96 * 0.001);
    const std::int64_t D = state.degreesPerPixel;
    if (!tavlo::createDrawingResources(state) || state.draw.width < viewW ||
        state.draw.height < viewH) {
        std::fprintf(stderr, "no %d x %d surface (screen %d x %d)\n", viewW, viewH,
                     state.draw.width, state.draw.height);
        return 1;
    }
    state.view = tavlo::ScreenRect{0, 0, viewW - 1, viewH - 1};
    state.maps = tavlo::newLevels();
    state.lais = tavlo::newLevels();

    // The map: one picture pixel shows what a display pixel shows at 1:20000.
    const int ownScale = 20000;
    const std::int64_t f = ownScale * D;
    Image picture{};
    picture.bitmap = bitmapCreate(mapW, mapH);
    int stride = 0;
    std::uint32_t* pixels = bitmapGetPixels(picture.bitmap, &stride);
    stride /= 4;
    for (int y = 0; y < mapH; ++y)
        for (int x = 0; x < mapW; ++x)
            pixels[static_cast<std::size_t>(y) * stride + x] =
                0xFF000000u | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
                static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 |
                static_cast<std::uint32_t>((x ^ y) & 0xFF);
    geometryInitObject(&picture.size.header, geometryKindSize, geometryTypeMap);
    picture.size.scalars.wide[0] = mapW;
    picture.size.scalars.wide[1] = mapH;
    geometryInitObject(&picture.scaleFactor.header, geometryKindSize, geometryTypeFactor);
    picture.scaleFactor.scalars.wide[0] = f;
    picture.scaleFactor.scalars.wide[1] = f;
    const std::int64_t left = 8 * geometryWorldUnitsPerDegree,
                       top = -47 * geometryWorldUnitsPerDegree;
    geometryInitObject(&picture.pictureRectangle.header, geometryKindRectangle, geometryTypeWorld);
    picture.pictureRectangle.scalars.wide[0] = left;
    picture.pictureRectangle.scalars.wide[1] = top;
    picture.pictureRectangle.scalars.wide[2] = left + mapW * f;
    picture.pictureRectangle.scalars.wide[3] = top + mapH * f;

    tavlo::MapEntry entry;
    entry.picture = &picture;
    geometryListSetArea(state.maps, reinterpret_cast<KalmoWord>(&entry),
                        &picture.pictureRectangle.header);
    geometryListSetLevel(state.maps, reinterpret_cast<KalmoWord>(&entry), 0, 1);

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
        entry.fitted = std::make_shared<tavlo::FittedModel>();
        entry.fitted->projectionRead = true;
        entry.fitted->projection = projection;
        {
            tavlo::ViewLock lock(state);
            if (tavlo::fittedModel(state, entry) == nullptr) {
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
    while (!listIsEmpty(samples)) {
        std::free(reinterpret_cast<void*>(listAt(samples, listCreateIndex(samples, 1))));
        listRemove(samples, 1);
    }
    listDelete(samples);
    geometryListDelete(state.maps);
    geometryListDelete(state.lais);
    tavlo::releaseDrawingResources(state);
    bitmapDelete(picture.bitmap);
    std::printf("render ratio (worst, view against Qt draw): %.2f\n", worst);
    return 0;
}
