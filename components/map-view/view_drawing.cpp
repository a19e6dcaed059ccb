// Composing the view on the off-screen surface and copying it to the main window.
#include <cstdio>
#include <limits>

#include "best_map.h"
#include "decoration_text.h"
#include "fitted_model.h"
#include "map_copies.h"
#include "map_pictures.h"
#include "map_raster.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "avatar_state.h"
#include "trail_drawing.h"
#include "view_state.h"

namespace tavlo {
namespace {

// Composes a part of the view on the off-screen surface, one layer over the other, and copies it
// to the window. drawMaps takes the maps with the front one last, and drawMap draws a map by one
// of three ways: sampled through its fitted model, copied from a stretched picture kept for the
// zoom, or taken directly from the picture. The unlaid flag passes down through these calls, so
// that the white ground is laid once, before anything that would need it. composeView takes no
// lock of its own; onDraw holds it around the call.
constexpr PlatformColour white = platformRgb(255, 255, 255);
constexpr PlatformColour black = platformRgb(0, 0, 0);

// Rounds down where plain division rounds toward zero: -7 by 2 gives -3 with a remainder, the
// signs differ, and the result becomes -4. The divisor must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Screen rectangles include their last pixel while platform ones end before it: 0 to 9 becomes 0
// to 10.
PlatformRect exclusive(const ScreenRect& r) { return PlatformRect{r.x0, r.y0, r.x1 + 1, r.y1 + 1}; }

// Describes a bitmap in device pixels: one of 400 by 300 with a ratio of 2 gives a plane of 800 by
// 600. The stride counts 32-bit pixels, not bytes. A null bitmap gives a plane left at its
// defaults.
PixelPlane planeOf(PlatformBitmap* bitmap) {
    PixelPlane plane;
    if (bitmap == nullptr) return plane;
    PlatformSize size{};
    int bytesPerRow = 0;
    plane.pixels = bitmapGetPixels(bitmap, &bytesPerRow);
    bitmapGetSize(bitmap, &size);
    plane.ratio = bitmapGetPixelRatio(bitmap);
    if (plane.ratio < 1) plane.ratio = 1;
    plane.stride = bytesPerRow / 4;
    plane.width = size.width * plane.ratio;
    plane.height = size.height * plane.ratio;
    return plane;
}

// Stands in for a map whose picture was ready but could not be composed or copied; pictures that
// are not ready get drawPicturePlaceholder instead.
void mapNotAvailable(ViewState& state, const ScreenRect& d) {
    DrawingResources& r = state.draw;
    const PlatformRect rect = exclusive(d);
    dcFillColour(r.surface, &rect, black);
    dcSelectFont(r.surface, r.labelFont);
    dcSetTextColour(r.surface, white);
    dcSetBackMode(r.surface, backTransparent);
    dcTextOut(r.surface, d.x0 + 5, d.y0 + 5, u"Map Not Available", -1);
}

// Stretches the whole picture once for the current zoom; false when it cannot be kept.
bool ensureScaledPicture(ViewState& state, MapEntry& entry, const PicturePlacement& placement,
                         const MapPixels& pixels) {
    DrawingResources& r = state.draw;
    const std::int64_t zoom = state.frame.zoom;
    // The kept picture holds for one zoom and one serial of the pixels. Panning changes neither,
    // so it costs only a copy; a change of zoom or new pixels stretch the picture afresh.
    if (entry.scaled != nullptr && entry.scaledZoom == zoom && entry.scaledSerial == pixels.serial)
        return true;
    // Released before any check that can fail, so that a false result never leaves a picture of
    // another zoom behind.
    releaseScaledPicture(entry);
    const std::int64_t w = pixels.plane.width;
    const std::int64_t h = pixels.plane.height;
    int sw = 0, sh = 0;
    if (!scaledPictureSize(w, h, placement, zoom, &sw, &sh) ||
        !keepScaledPicture(sw, sh, r.width, r.height))
        return false;
    // One pixel more on each side: the grid seldom meets the picture's edges exactly.
    sw += 2;
    sh += 2;
    entry.scaled = bitmapCreateCompatible(r.surface, sw, sh);
    if (entry.scaled == nullptr) {
        releaseScaledPicture(entry);
        return false;
    }
    // The same sampling as the direct path, so that a map looks alike on both sides of the size
    // at which its stretched picture stops being kept.
    entry.scaledLeft = floorDiv(placement.left, zoom);
    // Rounded down so that the stretched picture starts at or before the map's edge in negative
    // coordinates too: an edge at -7 with zoom 2 lies at -3.5 pixels and gives -4, where plain
    // division would start inside the map at -3.
    entry.scaledTop = floorDiv(placement.top, zoom);
    PixelPlane scaled = planeOf(entry.scaled);
    if (!composeFromPicture(scaled, ScreenRect{0, 0, sw - 1, sh - 1}, pixels.plane, placement,
                            ViewFrame{entry.scaledLeft, entry.scaledTop, zoom})) {
        releaseScaledPicture(entry);
        return false;
    }
    // Recorded only once the picture is complete, as these two values are what the check at the
    // top relies on.
    entry.scaledZoom = zoom;
    entry.scaledSerial = pixels.serial;
    entry.scaledWidth = sw;
    entry.scaledHeight = sh;
    ++entry.stretches;
    return true;
}

// The view's white ground under the maps, laid once before the first thing drawn on it unless
// a map through a model that covers the whole area lays it between its own pixels.
void layGround(ViewState& state, const ScreenRect& area, bool* unlaid) {
    // Laying the ground a second time would wipe out the maps already drawn.
    if (!*unlaid) return;
    const PlatformRect rect = exclusive(area);
    dcFillColour(state.draw.surface, &rect, white);
    *unlaid = false;
}

// f is the view's frame, or the frame that shows one of the map's copies a turn east or west.
void drawMap(ViewState& state, MapEntry& entry, const ScreenRect& area, const ViewFrame& f,
             bool* unlaid) {
    WorldRect m;
    std::int64_t fx = 0, fy = 0;
    if (!mapGeometry(state, entry, &m, &fx, &fy)) return;
    // The area in world units, reckoned in 128 bits because pixel times zoom can pass the 64-bit
    // range, then clamped. With area.x0 10, originX 90 and zoom 5 the left edge is 500.
    const WorldRect a{clampWide((static_cast<__int128>(area.x0) + f.originX) * f.zoom),
                      clampWide((static_cast<__int128>(area.y0) + f.originY) * f.zoom),
                      clampWide((static_cast<__int128>(area.x1) + f.originX) * f.zoom),
                      clampWide((static_cast<__int128>(area.y1) + f.originY) * f.zoom)};
    const WorldRect i{m.x0 > a.x0 ? m.x0 : a.x0, m.y0 > a.y0 ? m.y0 : a.y0,
                      m.x1 < a.x1 ? m.x1 : a.x1, m.y1 < a.y1 ? m.y1 : a.y1};
    if (i.x0 > i.x1 || i.y0 > i.y1) return;

    // Back from world units to surface pixels: 500 / 5 - 90 gives 10 again. The ends are included,
    // as in area.
    ScreenRect d{
        static_cast<int>(i.x0 / f.zoom - f.originX), static_cast<int>(i.y0 / f.zoom - f.originY),
        static_cast<int>(i.x1 / f.zoom - f.originX), static_cast<int>(i.y1 / f.zoom - f.originY)};
    // Clamping and rounding may have moved an end, so d is clipped once more before it serves as
    // the target of the drawing below.
    if (d.x0 < area.x0) d.x0 = area.x0;
    if (d.y0 < area.y0) d.y0 = area.y0;
    if (d.x1 > area.x1) d.x1 = area.x1;
    if (d.y1 > area.y1) d.y1 = area.y1;
    if (d.x1 < d.x0 || d.y1 < d.y0) return;

    const MapPixels pixels = mapPixels(entry);
    if (pixels.state != MapPixels::ready) {
        // The placeholder need not fill the area, so the ground comes first. Calibration samples
        // are drawn even without a picture.
        layGround(state, area, unlaid);
        drawPicturePlaceholder(state, entry, m, f, pixels.state == MapPixels::damaged);
        if (readInt(state, config::tavloDisplayCalibration) != 0)
            drawCalibrationSamples(state, entry, m, fx, fy, f);
        return;
    }
    // A reduced picture's pixel covers denominator picture pixels a side.
    const PicturePlacement placement{m.x0, m.y0, fx * pixels.denominator, fy * pixels.denominator};
    bool drawn = false;
    DrawingResources& r = state.draw;
    // With tavloUseDefaultScale set, or without a fitted model, the map is drawn unturned by the
    // stretching branch.
    const georef::PictureModel* model =
        readInt(state, config::tavloUseDefaultScale) == 0 ? fittedModel(entry) : nullptr;
    const bool wholeArea = d.x0 == area.x0 && d.y0 == area.y0 && d.x1 == area.x1 && d.y1 == area.y1;
    if (model != nullptr) {
        // Turned or projected: each frame samples the view's part through the model.
        PixelPlane surface = planeOf(r.surfaceBitmap);
        const std::uint32_t ground = 0xFFFFFFFFu; // white on the surface's 32-bit pixels
        // The model's sampling may paint the ground itself only if nothing has been laid yet and
        // the map's rectangle fills the area; with a smaller rectangle the rest of the area would
        // stay unpainted.
        const bool laysGround = *unlaid && wholeArea;
        if (!laysGround) layGround(state, area, unlaid);
        drawn = composeThroughModel(surface, d, pixels.plane, *model, f, &entry.fitted->grid,
                                    &entry.fitted->kept, pixels.denominator, pixels.serial,
                                    laysGround ? &ground : nullptr);
        // Success means that the ground is there, by either way. After a failure it is laid now if
        // it still is not, before the notice goes on top.
        if (drawn) *unlaid = false;
        else layGround(state, area, unlaid);
    } else {
        layGround(state, area, unlaid);
        if (ensureScaledPicture(state, entry, placement, pixels)) {
            // The column within the kept picture: with originX 1000, d.x0 20 and scaledLeft 990
            // the copy starts at column 30. As f supplies the origin, a copy of the map a turn
            // away uses the same kept picture.
            const int sx = static_cast<int>(d.x0 + f.originX - entry.scaledLeft);
            const int sy = static_cast<int>(d.y0 + f.originY - entry.scaledTop);
            PlatformBitmap* previous = dcSelectBitmap(r.work, entry.scaled);
            drawn = dcBitBlt(r.surface, d.x0, d.y0, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1, r.work, sx,
                             sy, ropSourceCopy) != 0;
            // The work context is shared, and the picture must not stay selected in it when
            // releaseScaledPicture deletes the bitmap later.
            dcSelectBitmap(r.work, previous);
        } else {
            // Too large to keep at this zoom: the visible part comes straight from the picture.
            PixelPlane surface = planeOf(r.surfaceBitmap);
            drawn = composeFromPicture(surface, d, pixels.plane, placement, f);
        }
    }
    if (!drawn) mapNotAvailable(state, d);
    if (readInt(state, config::tavloDisplayCalibration) != 0)
        drawCalibrationSamples(state, entry, m, fx, fy, f);
}

void drawMaps(ViewState& state, const ScreenRect& area, bool* unlaid) {
    // A zoom of 0 would make drawMap divide by zero.
    if (state.maps == nullptr || state.frame.zoom <= 0) return;
    chooseFrontMap(state);
    planPictures(state);
    GeometryListIterator* it = geometryListCreateIterator(state.maps, nullptr, 1);
    if (it == nullptr) return;
    // Every copy in sight, so that a map stays in sight across the antimeridian.
    const auto drawCopies = [&](MapEntry& entry) {
        WorldRect m;
        std::int64_t fx = 0, fy = 0;
        if (!mapGeometry(state, entry, &m, &fx, &fy)) return;
        // Each copy is drawn with a frame of its own in place of the view's, so drawMap must
        // reckon positions from the frame it is given.
        forEachCopyInSight(state.frame, m, area, [&](const ViewFrame& copy, std::int64_t) {
            drawMap(state, entry, area, copy, unlaid);
        });
    };
    while (geometryListNextItem(it) != 0) {
        auto& entry = *reinterpret_cast<MapEntry*>(geometryListGetName(it));
        if (&entry != state.frontMap) drawCopies(entry);
        // Drawn: the cache alone decides how long the picture stays.
        if (&entry != state.frontMap) entry.planned = PictureCache::Found{};
    }
    geometryListDeleteIterator(it);
    // Skipped in the loop and drawn last, so that the front map covers the others whatever its
    // place in the list.
    if (state.frontMap != nullptr) {
        drawCopies(*state.frontMap);
        state.frontMap->planned = PictureCache::Found{};
    }
}

void drawAvatars(ViewState& state) {
    if (state.lais == nullptr || state.draw.avatar == nullptr || !avatarDrawn(state)) return;
    GeometryListIterator* it = geometryListCreateIterator(state.lais, nullptr, 1);
    if (it == nullptr) return;
    while (geometryListNextItem(it) != 0) {
        const auto* entry = reinterpret_cast<LaiEntry*>(geometryListGetName(it));
        std::int64_t x = 0, y = 0;
        if (!displayOfWorld(state.frame, entry->area.scalars.wide[0], entry->area.scalars.wide[1],
                            &x, &y))
            continue;
        // The lower bound still lets through marks that reach in over the left or top edge. Both
        // bounds together keep the casts to int below in range.
        if (x < -64 || y < -64 || x > 1 << 20 || y > 1 << 20) continue;
        drawAvatarMark(state, static_cast<int>(x), static_cast<int>(y));
    }
    geometryListDeleteIterator(it);
}

// The two corners come in the order in which the user dragged them, so they are sorted first; a
// drag up and to the left gives the same rectangle.
void drawSelection(ViewState& state) {
    const StylusState& s = state.stylus;
    const int x0 = s.cornerAX < s.cornerBX ? s.cornerAX : s.cornerBX;
    const int x1 = s.cornerAX < s.cornerBX ? s.cornerBX : s.cornerAX;
    const int y0 = s.cornerAY < s.cornerBY ? s.cornerAY : s.cornerBY;
    const int y1 = s.cornerAY < s.cornerBY ? s.cornerBY : s.cornerAY;
    PlatformDc* dc = state.draw.surface;
    PlatformPen* pen = dcSelectPen(dc, state.draw.dashPen);
    // The null brush leaves the inside unfilled, so that the maps stay visible within the frame.
    PlatformBrush* brush = dcSelectBrush(dc, brushStock(stockNullBrush));
    dcRectangle(dc, x0, y0, x1 + 1, y1 + 1);
    dcSelectPen(dc, pen);
    dcSelectBrush(dc, brush);
}

} // namespace

// The order of the calls is the order of the layers. The second laying of the ground takes effect
// only if no map has laid it, as when there are none in sight.
void composeView(ViewState& state, const ScreenRect& area) {
    bool unlaid = true;
    drawMaps(state, area, &unlaid);
    layGround(state, area, &unlaid);
    drawTrail(state, area);
    drawAvatars(state);
    drawDecoration(state, area);
    if (state.stylus.selecting) drawSelection(state);
}

// Can be called with no picture kept. Zeroing the zoom and the serial along with the pointer keeps
// ensureScaledPicture from taking old values for a match.
void releaseScaledPicture(MapEntry& entry) {
    if (entry.scaled != nullptr) bitmapDelete(entry.scaled);
    entry.scaled = nullptr;
    entry.scaledZoom = 0;
    entry.scaledSerial = 0;
    entry.scaledWidth = 0;
    entry.scaledHeight = 0;
    // The last frame sampled through the model goes with it; its buffer stays for the next.
    if (entry.fitted != nullptr) entry.fitted->kept.valid = false;
}

// Draws the given rectangle, or the whole view when area is missing or is not a rectangle. A
// hidden viewer or a missing surface ends it before anything is composed.
int onDraw(Performer* performer, const GeometryObject* area) {
    ViewState* state = viewOf(componentGetComponent(performer));
    if (state == nullptr || readInt(*state, config::viewerHide) != 0) return 0;
    DrawingResources& r = state->draw;
    if (r.surface == nullptr || r.surfaceBitmap == nullptr) return 0;
    ScreenRect a;
    {
        ViewLock lock(*state);
        a = state->view;
    }
    if (area != nullptr && area->type != nullptr && area->kind == geometryKindRectangle) {
        a = ScreenRect{static_cast<int>(geometryGetScalar(area, 0)),
                       static_cast<int>(geometryGetScalar(area, 1)),
                       static_cast<int>(geometryGetScalar(area, 2)),
                       static_cast<int>(geometryGetScalar(area, 3))};
    }
    // Both ends are held to the surface: on one 800 wide, x from -20 to 900 becomes 0 to 799. What
    // lies wholly outside ends up with its ends crossed and is dropped.
    if (a.x0 < 0) a.x0 = 0;
    if (a.y0 < 0) a.y0 = 0;
    if (a.x1 >= r.width) a.x1 = r.width - 1;
    if (a.y1 >= r.height) a.y1 = r.height - 1;
    if (a.x1 < a.x0 || a.y1 < a.y0) return 0;
    {
        ViewLock lock(*state);
        composeView(*state, a);
    }
    // Without a window the surface is still composed, and only the copy is left out. Damaged
    // pictures are reported here as well, after the lock has been released.
    if (state->window == nullptr) {
        reportDamagedPictures(*state);
        return 0;
    }
    PlatformPaint paint{};
    PlatformDc* dc = windowBeginPaint(state->window, &paint);
    if (dc == nullptr) return 0;
    // Source and target have the same position, so only the part just composed is replaced in the
    // window.
    dcBitBlt(dc, a.x0, a.y0, a.width(), a.height(), r.surface, a.x0, a.y0, ropSourceCopy);
    windowEndPaint(state->window, &paint);
    reportDamagedPictures(*state);
    return 0;
}

} // namespace tavlo
