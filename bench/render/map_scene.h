// The frame benchmarks' scene: an 800 x 600 view on an offscreen surface over one 8000 x 6000
// calibrated map of a patterned picture, one picture pixel to a display pixel at 1:20000,
// its top left corner at 8 degrees east, 47 north.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kalmo.h"
#include "platform/platform.h"
#include "view_state.h"
#include "../common/median.h"

namespace bench_scene {

// Builds in memory what a render benchmark draws from: a view state with its drawing surface, and
// one map entry with a computed picture placed in world units. The caller runs build() once, goes
// on only if it returns true, times its draws with timeOnce(), and calls release() at the end. The
// scene's picture, entry and lists point at each other, so they share one lifetime.
constexpr int viewW = 800, viewH = 600;
constexpr int mapW = 8000, mapH = 6000;
constexpr int ownScale = 20000;
constexpr int rounds = 15;

using Clock = std::chrono::steady_clock;

// Milliseconds one call of f takes.
template <typename F>
double timeOnce(F f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// After build() the entry holds the address of picture, and state.maps holds that of entry, so a
// built scene must stay where it is: a copy or move would still point into the old object.
struct MapScene {
    tavlo::ViewState state;
    Image picture{};
    tavlo::MapEntry entry;
    std::int64_t degreesPerPixel = 0;
    std::int64_t factor = 0; // world units per picture pixel
    std::int64_t left = 8 * geometryWorldUnitsPerDegree;
    // World y grows southward, so 47 degrees north is negative and the bottom edge is top plus the
    // height.
    std::int64_t top = -47 * geometryWorldUnitsPerDegree;

    // False, with a message, when the surface is too small.
    bool build() {
        // The final 0 keeps a platform already set in the environment. This has to come before
        // platformInitialise(), as Qt reads the variable when it starts.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        platformInitialise();
        initConcurrency();
        state.viewLock = createMutex();
        state.queueLock = createMutex();
        // One pixel at 96 dpi is 25.4 / 96 = 0.2646 mm; the 0.001 turns that into metres.
        state.degreesPerPixel = geometryConvertDistanceToDegree(25.4 / 96 * 0.001);
        degreesPerPixel = state.degreesPerPixel;
        if (!tavlo::createDrawingResources(state) || state.draw.width < viewW ||
            state.draw.height < viewH) {
            std::fprintf(stderr, "no %d x %d surface (screen %d x %d)\n", viewW, viewH,
                         state.draw.width, state.draw.height);
            return false;
        }
        // The right and bottom edges are inclusive, 799 and 599, whereas the world rectangle below
        // ends one past the last pixel.
        state.view = tavlo::ScreenRect{0, 0, viewW - 1, viewH - 1};
        state.maps = tavlo::newLevels();
        state.lais = tavlo::newLevels();
        // At a zoom of 20000 * degreesPerPixel a picture pixel fills one display pixel; at 1:10000
        // it spans two.
        factor = ownScale * degreesPerPixel;
        picture.bitmap = bitmapCreate(mapW, mapH);
        int stride = 0;
        std::uint32_t* pixels = bitmapGetPixels(picture.bitmap, &stride);
        // From bytes to 32-bit pixels, for the indexing below.
        stride /= 4;
        // Opaque, with each channel varying: x = 100, y = 10 gives red 700 & 0xFF = 188, green 50,
        // blue 110.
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
        picture.scaleFactor.scalars.wide[0] = factor;
        picture.scaleFactor.scalars.wide[1] = factor;
        geometryInitObject(&picture.pictureRectangle.header, geometryKindRectangle,
                           geometryTypeWorld);
        picture.pictureRectangle.scalars.wide[0] = left;
        picture.pictureRectangle.scalars.wide[1] = top;
        picture.pictureRectangle.scalars.wide[2] = left + mapW * factor;
        picture.pictureRectangle.scalars.wide[3] = top + mapH * factor;
        entry.picture = &picture;
        geometryListSetArea(state.maps, reinterpret_cast<KalmoWord>(&entry),
                            &picture.pictureRectangle.header);
        geometryListSetLevel(state.maps, reinterpret_cast<KalmoWord>(&entry), 0, 1);
        return true;
    }

    // For a scene whose build() succeeded. The bitmap goes last, after the entry's scaled copy and
    // the lists that lead to it.
    void release() {
        tavlo::releaseScaledPicture(entry);
        geometryListDelete(state.maps);
        geometryListDelete(state.lais);
        tavlo::releaseDrawingResources(state);
        bitmapDelete(picture.bitmap);
    }
};

} // namespace bench_scene
