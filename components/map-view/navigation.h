// The arithmetic of what part of the world the view shows: the zoom (world units per display
// pixel) within the scale limits, the view origin (the display's pixel (0, 0) in pixels at the
// current zoom), scale steps, moving with longitude wrap and latitude stop, zooming to a world
// rectangle and centring on a world point. Nothing here locks or draws.
#pragma once

#include <cstdint>

namespace tavlo {

struct ViewFrame {
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t zoom = 0;
};

// Display pixels, corners included.
struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// World units, corners included.
struct WorldRect {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ScaleLimits {
    std::int64_t degreesPerPixel = 0; // world units per display pixel at 1:1
    std::int64_t scaleMin = 0;
    std::int64_t scaleMax = 0;
};

// The view rectangle's centre pixel.
void viewCentre(const ScreenRect& view, std::int64_t* x, std::int64_t* y);

// zoom / degrees per pixel, 0 when the latter is not positive.
std::int64_t scaleDenominator(std::int64_t zoom, std::int64_t degreesPerPixel);

// The zoom z when its denominator lies within the limits (both included): true and the frame
// changed; otherwise false and nothing changes.
bool setZoom(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits);

// The world point under the view's centre stays there. False when the zoom was refused; the
// frame is then as it was.
bool setZoomKeepingCentre(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits,
                          const ScreenRect& view);

// The world point under display pixel (x, y) stays there: its left and top edge, or with
// pixelCentre its centre, so that steps in a row (a turning wheel) drift by less than a pixel.
// False when the zoom was refused; the frame is then as it was.
bool setZoomKeepingPoint(ViewFrame& frame, std::int64_t zoom, const ScaleLimits& limits,
                         std::int64_t x, std::int64_t y, bool pixelCentre = false);

// The denominator one step up (+1) or down (-1) in the given base (10 or 100).
std::int64_t scaleStep(std::int64_t denominator, int direction, int base);

// Adds (dx, dy) to the origin; longitude wraps around, latitude stops at the pole.
void moveBy(ViewFrame& frame, std::int64_t dx, std::int64_t dy);

// The origin brought within the range moveBy keeps: longitude wrapped once, latitude stopped
// at the pole, so that the next move continues smoothly from it.
void clampOrigin(ViewFrame& frame);

// Display pixels per turn of the earth at the frame's zoom (the amount moveBy wraps by); 0 for
// a zoom that is not positive or so coarse that the world is narrower than a pixel.
std::int64_t wrapPeriod(const ViewFrame& frame);

// The world point under display pixel (x, y) with its longitude brought into -180..180 degrees
// and its latitude stopped at the poles.
void wrappedWorldOfDisplay(const ViewFrame& frame, std::int64_t x, std::int64_t y,
                           std::int64_t* worldX, std::int64_t* worldY);

// Zooms so that the rectangle fills the view and centres it. False when the zoom was refused
// (the frame is unchanged).
bool zoomToRectangle(ViewFrame& frame, const WorldRect& rect, const ScaleLimits& limits,
                     const ScreenRect& view);

// Puts the world point under the view's centre; false when the zoom is not positive.
bool centreOn(ViewFrame& frame, std::int64_t worldX, std::int64_t worldY, const ScreenRect& view);

// World position of a display pixel, (display + origin) * zoom; false when it does not fit
// 64 bits.
bool worldOfDisplay(const ViewFrame& frame, std::int64_t x, std::int64_t y, std::int64_t* worldX,
                    std::int64_t* worldY);

// Display position of a world point, world / zoom - origin (truncated); false for a zoom that
// is not positive.
bool displayOfWorld(const ViewFrame& frame, std::int64_t worldX, std::int64_t worldY,
                    std::int64_t* x, std::int64_t* y);

} // namespace tavlo
