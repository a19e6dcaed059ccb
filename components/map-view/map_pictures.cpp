// The map view's side of the picture cache: planning each frame's decodes, handing out the
// pixels a map is drawn from, and the placeholders of pictures not there.
#include "map_pictures.h"

#include <algorithm>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "database/map_file.h"
#include "fitted_model.h"
#include "map_copies.h"
#include "map_order.h"
#include "orvik/text.h"
#include "platform/draw.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "view_state.h"

namespace tavlo {
namespace {

// The pictures of the maps in view are planned once a frame and only then drawn from. planPictures
// walks the map list, clears each entry's planned answer, ranks the maps in view and shares the
// cache's budget among them; mapPixels later turns that answer, or the entry's own bitmap when its
// pictureKey is 0, into a plane of pixels. Where there are none, drawPicturePlaceholder draws an
// outline instead. The cache in state.pictures exists only between startPictureCache and
// stopPictureCache, and planning, budget changes and damage reports do nothing without it.
constexpr int hatchSpacing = 12;

PixelPlane planeOfPicture(const DecodedPicture& picture) {
    PixelPlane plane;
    int bytesPerRow = 0;
    plane.pixels = bitmapGetPixels(picture.bitmap, &bytesPerRow);
    // The stride counts pixels, not bytes, at four bytes a pixel: a row of 4096 bytes gives 1024.
    plane.stride = bytesPerRow / 4;
    plane.width = picture.width;
    plane.height = picture.height;
    return plane;
}

// The map's rectangle on the display in the frame, cut to one pixel beyond the surface on
// every side so that its numbers stay small at any zoom.
bool displayRectangle(const ViewState& state, const ViewFrame& f, const WorldRect& m,
                      ScreenRect* out) {
    if (f.zoom <= 0) return false;
    const auto toDisplay = [&f](std::int64_t world, std::int64_t origin, int limit) {
        __int128 d = world / f.zoom - origin;
        if (d < -1) d = -1;
        if (d > limit) d = limit;
        return static_cast<int>(d);
    };
    *out = ScreenRect{toDisplay(m.x0, f.originX, state.draw.width),
                      toDisplay(m.y0, f.originY, state.draw.height),
                      toDisplay(m.x1, f.originX, state.draw.width),
                      toDisplay(m.y1, f.originY, state.draw.height)};
    return out->x0 < out->x1 && out->y0 < out->y1;
}

} // namespace

void startPictureCache(ViewState& state) {
    // The standard library may answer 0 when it cannot tell the number of processors; the cache is
    // then given 1.
    const unsigned processors = std::thread::hardware_concurrency();
    // The callback keeps the state's address, so the state has to outlive the cache.
    ViewState* owner = &state;
    state.pictures = std::make_unique<PictureCache>(
        defaultPictureBudget(), static_cast<int>(processors == 0 ? 1 : processors),
        [owner] { requestRedraw(*owner); });
}

void stopPictureCache(ViewState& state) { state.pictures.reset(); }

void readProfileValues(ViewState& state) {
    const auto* profile = reinterpret_cast<const char*>(
        componentGetConfig(state.component, 1, config::orvikProfileName));
    const auto* bytes = reinterpret_cast<const std::int64_t*>(
        componentGetConfig(state.component, 1, config::databasePictureBudget));
    // 0 stands for no usable value: the key is missing, zero or negative, and the default budget
    // applies.
    const std::int64_t read = bytes != nullptr && *bytes > 0 ? *bytes : 0;
    {
        // Only the copy of the name needs the lock, because planPictures reads profileName; the
        // application was asked before it was taken.
        ViewLock lock(state);
        state.profileName = profile != nullptr ? profile : "";
    }
    // Without a cache the value is not remembered in profileBudget, so a later call, once the
    // cache exists, still sees a difference and applies it.
    if (state.pictures == nullptr || read == state.profileBudget) return;
    state.profileBudget = read;
    state.pictures->setBudget(read > 0 ? static_cast<std::size_t>(read) : defaultPictureBudget());
}

void planPictures(ViewState& state) {
    if (state.pictures == nullptr || state.frame.zoom <= 0) return;
    PictureCache& cache = *state.pictures;
    cache.beginFrame();
    struct Wanted {
        MapEntry* entry;
        std::int64_t resolution; // the coarser axis's world units per picture pixel
        __int128 distance;       // squared, from the view's centre to the map's
    };
    std::vector<Wanted> wanted;
    const ViewFrame& f = state.frame;
    // The view's centre in world units less the origin's part, which each copy adds back.
    const __int128 centreX = static_cast<__int128>(state.view.x0 + state.view.x1) / 2 * f.zoom;
    const __int128 centreY = static_cast<__int128>(state.view.y0 + state.view.y1) / 2 * f.zoom;
    forEachMapEntry(state.maps, 1, [&](MapEntry& entry) {
        entry.planned = PictureCache::Found{};
        WorldRect m;
        std::int64_t fx = 0, fy = 0;
        // The nearest of the map's copies in the view's own rectangle (the surface may be
        // larger) decides its turn.
        bool seen = false;
        __int128 distance = 0;
        if (mapGeometry(state, entry, &m, &fx, &fy)) {
            forEachCopyInSight(f, m, state.view, [&](const ViewFrame& copy, std::int64_t) {
                const __int128 dx = (static_cast<__int128>(m.x0) + m.x1) / 2 -
                                    (centreX + static_cast<__int128>(copy.originX) * f.zoom);
                const __int128 dy = (static_cast<__int128>(m.y0) + m.y1) / 2 -
                                    (centreY + static_cast<__int128>(copy.originY) * f.zoom);
                const __int128 d = dx * dx + dy * dy;
                if (!seen || d < distance) distance = d;
                seen = true;
            });
        }
        if (!seen) {
            // Out of view: its stretched copy is made again when it comes back.
            releaseScaledPicture(entry);
            releaseKeptFrame(entry);
            return;
        }
        if (entry.pictureKey == 0 || fx <= 0 || fy <= 0) return;
        if (entry.pictureFile.empty() &&
            database::pictureFileOfSource(state.profileName.c_str(), entry.payload->source,
                                          entry.pictureFile) != kalmoOk) {
            entry.planned.damaged = true;
            return;
        }
        wanted.push_back(Wanted{&entry, std::max(fx, fy), distance});
    });
    // The map in front first, then from the view's centre outwards.
    std::stable_sort(wanted.begin(), wanted.end(), [&state](const Wanted& a, const Wanted& b) {
        const bool aFront = a.entry == state.frontMap;
        const bool bFront = b.entry == state.frontMap;
        if (aFront != bFront) return aFront;
        return a.distance < b.distance;
    });
    const std::size_t budget = cache.budget();
    std::size_t planned = 0;
    for (const Wanted& w : wanted) {
        MapEntry& entry = *w.entry;
        const std::int64_t width = entry.picture->size.scalars.wide[0];
        const std::int64_t height = entry.picture->size.scalars.wide[1];
        // Per device pixel: a HiDPI surface shows that much more of the picture.
        const double perDisplayPixel =
            static_cast<double>(f.zoom) / (static_cast<double>(w.resolution) * state.draw.ratio);
        // A picture larger than a bitmap takes is never decoded whole.
        int denominator =
            std::max(reductionFor(perDisplayPixel), database::leastReduction(width, height));
        // A view of many maps shares the budget: coarser pictures before any goes missing.
        while (denominator < database::largestReduction &&
               planned + reducedBytes(width, height, denominator) > budget)
            denominator *= 2;
        planned += reducedBytes(width, height, denominator);
        entry.planned =
            cache.fetch(entry.pictureKey, entry.pictureFile, width, height, denominator);
    }
}

MapPixels mapPixels(const MapEntry& entry) {
    MapPixels pixels;
    if (entry.pictureKey == 0) {
        // Decoded whole by the Database, as a map opened in this session is.
        PlatformBitmap* bitmap = entry.picture->bitmap;
        // The state is still decoding here, so a missing bitmap looks to the caller like a picture
        // on its way.
        if (bitmap == nullptr) return pixels;
        PlatformSize size{};
        int bytesPerRow = 0;
        pixels.plane.pixels = bitmapGetPixels(bitmap, &bytesPerRow);
        bitmapGetSize(bitmap, &size);
        pixels.plane.stride = bytesPerRow / 4;
        pixels.plane.width = size.width;
        pixels.plane.height = size.height;
        pixels.state = MapPixels::ready;
        return pixels;
    }
    if (entry.planned.damaged) {
        pixels.state = MapPixels::damaged;
        return pixels;
    }
    if (entry.planned.picture == nullptr) return pixels;
    pixels.hold = entry.planned.picture;
    pixels.plane = planeOfPicture(*pixels.hold);
    // Taken from the bitmap at hand, not from what planPictures asked for, so that positions are
    // scaled to the pixels really there.
    pixels.denominator = pixels.hold->denominator;
    pixels.serial = pixels.hold->serial;
    pixels.state = MapPixels::ready;
    return pixels;
}

void drawPicturePlaceholder(ViewState& state, const MapEntry& entry, const WorldRect& rect,
                            const ViewFrame& frame, bool damaged) {
    DrawingResources& r = state.draw;
    ScreenRect d;
    if (r.surface == nullptr || !displayRectangle(state, frame, rect, &d)) return;
    PlatformPen* pen =
        dcSelectPen(r.surface, r.dashPen != nullptr && !damaged ? r.dashPen : r.linePen);
    PlatformBrush* brush = dcSelectBrush(r.surface, brushStock(stockNullBrush));
    dcRectangle(r.surface, d.x0, d.y0, d.x1 + 1, d.y1 + 1);
    if (damaged) {
        // Diagonals x + y = c across the rectangle.
        for (long long c = static_cast<long long>(d.x0) + d.y0 + hatchSpacing;
             c < static_cast<long long>(d.x1) + d.y1; c += hatchSpacing) {
            const long long xs = std::max<long long>(d.x0, c - d.y1);
            const long long xe = std::min<long long>(d.x1, c - d.y0);
            if (xs > xe) continue;
            const PlatformPoint points[2] = {{static_cast<int>(xs), static_cast<int>(c - xs)},
                                             {static_cast<int>(xe), static_cast<int>(c - xe)}};
            dcPolyline(r.surface, points, 2);
        }
    }
    dcSelectPen(r.surface, pen);
    dcSelectBrush(r.surface, brush);
    if (entry.payload != nullptr && entry.payload->name != nullptr) {
        dcSelectFont(r.surface, r.labelFont);
        dcSetTextColour(r.surface, platformRgb(0, 0, 0));
        dcSetBackMode(r.surface, backOpaque);
        dcTextOut(r.surface, std::max(d.x0, 0) + 5, std::max(d.y0, 0) + 5, entry.payload->name, -1);
        dcSetBackMode(r.surface, backTransparent);
    }
}

namespace {

struct DamageReport {
    PlatformWindow* owner;
    std::u16string text;
};

void showDamageReport(void* user) {
    auto* report = static_cast<DamageReport*>(user);
    messageBoxShow(report->owner, report->text.c_str(), u"Orvik",
                   messageBoxOk | messageBoxIconExclamation);
    delete report;
}

} // namespace

void reportDamagedPictures(ViewState& state) {
    if (state.pictures == nullptr) return;
    const std::vector<std::string> files = state.pictures->takeDamaged();
    if (files.empty()) return;
    std::string text = files.size() == 1 ? "This map's picture is damaged and cannot be shown; "
                                           "the map stays in the profile as it is:\n"
                                         : "These maps' pictures are damaged and cannot be "
                                           "shown; the maps stay in the profile as they are:\n";
    for (const std::string& file : files) text += file + "\n";
    text.pop_back();
    // Shown once the draw is over: a box inside it would hold the drawing interaction locked,
    // and every redraw request behind it, for as long as it is up.
    auto* report = new (std::nothrow) DamageReport{state.window, orvik::text::toUtf16(text)};
    if (report != nullptr && messagePostCall(&showDamageReport, report) == 0) delete report;
}

} // namespace tavlo
