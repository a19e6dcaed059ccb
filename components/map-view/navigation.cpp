// Zoom within the scale limits, scale steps, moving, zooming to a rectangle, world and display.
#include "navigation.h"

#include <limits>

#include "kalmo/geometry.h"

namespace tavlo {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Products of two 64-bit values are formed in 128 bits in this file and tested here before they
// are narrowed, because signed 64-bit overflow would be undefined.
bool fits(__int128 v) { return v >= int64Min && v <= int64Max; }

} // namespace

// With an even width the pixel right of the middle is taken: columns 0 to 799 give 0 + 800 / 2 =
// 400. Widening x1 before the subtraction keeps extreme corners from overflowing int.
void viewCentre(const ScreenRect& view, std::int64_t* x, std::int64_t* y) {
    *x = view.x0 + (static_cast<std::int64_t>(view.x1) - view.x0 + 1) / 2;
    *y = view.y0 + (static_cast<std::int64_t>(view.y1) - view.y0 + 1) / 2;
}

std::int64_t scaleDenominator(std::int64_t zoom, std::int64_t degreesPerPixel) {
    if (degreesPerPixel <= 0) return 0;
    return zoom / degreesPerPixel;
}

// Changes the zoom alone. The origin counts pixels at the current zoom, so a caller that keeps the
// old origin shows another part of the world afterwards; the functions below that change the zoom
// also recompute the origin.
bool setZoom(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits) {
    // A zero or negative zoom would divide by zero in every later mapping.
    if (zoom <= 0 || limits.degreesPerPixel <= 0) return false;
    // The division drops the remainder, so a zoom slightly above the upper limit still passes.
    // With 10 units per pixel and scaleMax 1000, zoom 10009 gives 1000 and is accepted, while
    // 10010 gives 1001 and is refused.
    const std::int64_t s = zoom / limits.degreesPerPixel;
    if (s < limits.scaleMin || s > limits.scaleMax) return false;
    frame.zoom = zoom;
    return true;
}

bool setZoomKeepingCentre(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits,
                          const ScreenRect& view) {
    std::int64_t cx = 0, cy = 0;
    viewCentre(view, &cx, &cy);
    return setZoomKeepingPoint(frame, zoom, limits, cx, cy);
}

// Finds the number that the pixel under (cx, cy) has at the new zoom and moves the origin by the
// difference. From zoom 100 to 50 with origin 200 and cx 400, the pixel is 600 and its world edge
// 60000; at zoom 50 that is pixel 1200, so the origin moves by 600 to 800, and 800 + 400 is 1200
// again.
bool setZoomKeepingPoint(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits,
                         std::int64_t cx, std::int64_t cy, bool pixelCentre) {
    // Must be read before setZoom overwrites it: both the mapping and the way back on failure need
    // it.
    const std::int64_t old = frame.zoom;
    if (!setZoom(frame, zoom, limits)) return false;
    const std::int64_t now = frame.zoom;
    const __int128 px = static_cast<__int128>(frame.originX) + cx;
    const __int128 py = static_cast<__int128>(frame.originY) + cy;
    // Plain division rounds towards zero, which would shift pixels left of or above world zero the
    // other way. Going from zoom 100 to 200, pixel -3 has its centre at -250; truncation gives -1,
    // but the pixel that contains this point is -2.
    const auto floorDiv = [](__int128 a, __int128 b) {
        const __int128 q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    };
    const __int128 half = pixelCentre ? old / 2 : 0;
    const __int128 dx = pixelCentre ? floorDiv(static_cast<__int128>(old) * px + half, now) - px
                                    : (static_cast<__int128>(old) * px) / now - px;
    const __int128 dy = pixelCentre ? floorDiv(static_cast<__int128>(old) * py + half, now) - py
                                    : (static_cast<__int128>(old) * py) / now - py;
    // setZoom has already stored the new zoom, so it is put back to leave the frame unchanged.
    if (!fits(dx) || !fits(dy)) {
        frame.zoom = old;
        return false;
    }
    // Runs after the zoom is set, since moveBy derives its limits from frame.zoom.
    moveBy(frame, static_cast<std::int64_t>(dx), static_cast<std::int64_t>(dy));
    return true;
}

// Cuts the denominator down to its leading digits below the base, steps those and puts the zeros
// back; the digits cut off are lost. 25000 stepped up gives 30000 in base 10 (2 + 1, four zeros)
// and 26000 in base 100 (25 + 1, three zeros).
std::int64_t scaleStep(std::int64_t denominator, int direction, int base) {
    std::int64_t s = denominator;
    int k = 0;
    while (s >= base) {
        s /= 10;
        ++k;
    }
    s += direction;
    // A leading 1 stepped down carries into the next lower power of ten: 10000 in base 10 becomes
    // 0 with four zeros, then 9 with three, so 9000.
    if (s <= 0) {
        s += 9;
        --k;
    }
    for (int i = 0; i < k; ++i) {
        // Tested before multiplying, so that a huge denominator saturates and does not overflow.
        if (s > int64Max / 10) return int64Max;
        s *= 10;
    }
    return s;
}

void moveBy(ViewFrame& frame, std::int64_t dx, std::int64_t dy) {
    // Origins set directly are not clamped, so the sums are taken wide and saturated.
    __int128 x = static_cast<__int128>(frame.originX) + dx;
    __int128 y = static_cast<__int128>(frame.originY) + dy;
    // Without a positive zoom there are no limits to derive, and dividing by zero is avoided; the
    // sum is then only saturated.
    if (frame.zoom > 0) {
        // The limits hold for the origin, which is display pixel (0, 0), not for the view's centre
        // or its far edge.
        const std::int64_t xm = geometryWorldLongitudeLimit / frame.zoom;
        const std::int64_t ym = geometryWorldLatitudeLimit / frame.zoom;
        // One turn at most is taken off or added. With xm 1000, x = 1010 becomes -990, but x =
        // 3500 becomes 1500 and is still outside.
        if (x > xm) x -= 2 * static_cast<__int128>(xm);
        else if (x < -xm) x += 2 * static_cast<__int128>(xm);
        if (y > ym) y = ym;
        else if (y < -ym) y = -ym;
    }
    frame.originX =
        static_cast<std::int64_t>(x > int64Max ? int64Max : (x < int64Min ? int64Min : x));
    frame.originY =
        static_cast<std::int64_t>(y > int64Max ? int64Max : (y < int64Min ? int64Min : y));
}

void clampOrigin(ViewFrame& frame) { moveBy(frame, 0, 0); }

// Divides before doubling, to equal the shift in moveBy exactly. With a longitude limit of 1000
// and zoom 400 this gives 2 * 2 = 4, where 2000 / 400 would give 5.
std::int64_t wrapPeriod(const ViewFrame& frame) {
    if (frame.zoom <= 0) return 0;
    return 2 * (geometryWorldLongitudeLimit / frame.zoom);
}

void wrappedWorldOfDisplay(const ViewFrame& frame, std::int64_t x, std::int64_t y,
                           std::int64_t* worldX, std::int64_t* worldY) {
    constexpr __int128 turn = 2 * static_cast<__int128>(geometryWorldLongitudeLimit);
    __int128 wx = (static_cast<__int128>(x) + frame.originX) * frame.zoom;
    __int128 wy = (static_cast<__int128>(y) + frame.originY) * frame.zoom;
    // The remainder keeps the sign of wx and lies within one turn of zero, so a single correction
    // below is enough. The range is half open: the positive limit itself becomes the negative one.
    wx %= turn;
    if (wx >= geometryWorldLongitudeLimit) wx -= turn;
    else if (wx < -static_cast<__int128>(geometryWorldLongitudeLimit)) wx += turn;
    if (wy > geometryWorldLatitudeLimit) wy = geometryWorldLatitudeLimit;
    else if (wy < -geometryWorldLatitudeLimit) wy = -geometryWorldLatitudeLimit;
    *worldX = static_cast<std::int64_t>(wx);
    *worldY = static_cast<std::int64_t>(wy);
}

// Works on a copy of the frame, so that a refusal at any stage leaves the caller's frame alone.
// The new origin is not wrapped or stopped at the pole here; clampOrigin does that.
bool zoomToRectangle(ViewFrame& frame, const WorldRect& rect, const ScaleLimits& limits,
                     const ScreenRect& view) {
    const std::int64_t w = view.width();
    const std::int64_t h = view.height();
    if (w <= 0 || h <= 0) return false;
    // Corners are included, hence the + 1.
    const __int128 rw = static_cast<__int128>(rect.x1) - rect.x0 + 1;
    const __int128 rh = static_cast<__int128>(rect.y1) - rect.y0 + 1;
    const __int128 zx = rw / w;
    const __int128 zy = rh / h;
    // The coarser axis decides. A world rectangle of 10000 x 3000 in a view of 100 x 100 pixels
    // needs zoom 100 across and 30 down; 100 is taken.
    const __int128 z = zx > zy ? zx : zy;
    if (!fits(z)) return false;
    ViewFrame next = frame;
    if (!setZoom(next, static_cast<std::int64_t>(z), limits)) return false;
    const __int128 zz = next.zoom;
    // The rectangle's edge in pixels, less the view's own offset, less half the pixels left over.
    // In the example above the height takes 30 of 100 pixels, so a rectangle starting at world y 0
    // in a view starting at 0 gets origin -35, with 35 rows above it.
    const __int128 ox = rect.x0 / zz - view.x0 - (w - rw / zz) / 2;
    const __int128 oy = rect.y0 / zz - view.y0 - (h - rh / zz) / 2;
    if (!fits(ox) || !fits(oy)) return false;
    next.originX = static_cast<std::int64_t>(ox);
    next.originY = static_cast<std::int64_t>(oy);
    frame = next;
    return true;
}

// Sets the origin outright, without the wrap and stop of moveBy. World x 10000 at zoom 100 with
// centre column 40 gives 100 - 40 = 60.
bool centreOn(ViewFrame& frame, std::int64_t worldX, std::int64_t worldY, const ScreenRect& view) {
    if (frame.zoom <= 0) return false;
    std::int64_t cx = 0, cy = 0;
    viewCentre(view, &cx, &cy);
    frame.originX = worldX / frame.zoom - cx;
    frame.originY = worldY / frame.zoom - cy;
    return true;
}

// Gives the pixel's left and top edge and does not wrap the longitude. The results are written
// only when both fit, so on false the caller's variables keep their values.
bool worldOfDisplay(const ViewFrame& frame, std::int64_t x, std::int64_t y, std::int64_t* worldX,
                    std::int64_t* worldY) {
    const __int128 wx = (static_cast<__int128>(x) + frame.originX) * frame.zoom;
    const __int128 wy = (static_cast<__int128>(y) + frame.originY) * frame.zoom;
    if (!fits(wx) || !fits(wy)) return false;
    *worldX = static_cast<std::int64_t>(wx);
    *worldY = static_cast<std::int64_t>(wy);
    return true;
}

// Takes a point from worldOfDisplay back to the same pixel. Other points are cut towards zero: at
// zoom 100 and origin 0, world -99 and 99 both land on pixel 0.
bool displayOfWorld(const ViewFrame& frame, std::int64_t worldX, std::int64_t worldY,
                    std::int64_t* x, std::int64_t* y) {
    if (frame.zoom <= 0) return false;
    const __int128 dx = static_cast<__int128>(worldX / frame.zoom) - frame.originX;
    const __int128 dy = static_cast<__int128>(worldY / frame.zoom) - frame.originY;
    if (!fits(dx) || !fits(dy)) return false;
    *x = static_cast<std::int64_t>(dx);
    *y = static_cast<std::int64_t>(dy);
    return true;
}

} // namespace tavlo
