// The decoration over the maps (distance rulers, coordinate label, north arrow) and the
// calibration markers of a map.
#include <cstdio>
#include <string>

#include "decoration_text.h"
#include "orvik/map_view_bits.h"
#include "orvik/text.h"
#include "platform/draw.h"
#include "view_state.h"

namespace tavlo {
namespace {

// Paints the map decoration and the numbered sample markers onto the off-screen surface in
// state.draw. drawDecoration reads the configured bits, sets the text colour and transparent
// background its helpers rely on, and runs them from the area's top-left corner;
// drawCalibrationSamples sets both for itself. Positions follow from the frame, whose origin
// counts display pixels and whose zoom is world units per pixel. Pens and brushes are put back
// after use, while the last label or number font stays selected in the surface.
constexpr PlatformColour white = platformRgb(255, 255, 255);
constexpr PlatformColour black = platformRgb(0, 0, 0);
constexpr PlatformColour lightGrey = platformRgb(160, 160, 160);

using orvik::decorationLabel;
using orvik::decorationNorth;
using orvik::decorationRulers;

void fill(PlatformDc* dc, int x, int y, int w, int h, PlatformColour colour) {
    const PlatformRect r{x, y, x + w, y + h};
    dcFillColour(dc, &r, colour);
}

// Lightens what is already drawn instead of covering it: OR with 160 turns a channel of 0 into 160
// and leaves 255 as it is, so the map still shows through. Small areas can yield a zero or
// negative size, which is skipped.
void lighten(PlatformDc* dc, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const PlatformRect r{x, y, x + w, y + h};
    dcOrColour(dc, &r, lightGrey);
}

void centredText(PlatformDc* dc, const char16_t* text, int x0, int y0, int x1, int y1) {
    PlatformRect r{x0, y0, x1, y1};
    dcDrawText(dc, text, -1, &r, textCenter | textVerticalCenter | textSingleLine | textNoClip);
}

void line(PlatformDc* dc, int x0, int y0, int x1, int y1) {
    const PlatformPoint points[2] = {{x0, y0}, {x1, y1}};
    dcPolyline(dc, points, 2);
}

// Ground distance from the world point under display pixel (0, 0) to the point dx, dy world
// units away.
double distanceFromCorner(const ViewState& state, std::int64_t dx, std::int64_t dy) {
    GeometryPointRecord p{}, q{};
    geometryInitObject(&p.header, geometryKindPoint, geometryTypeWorld);
    geometryInitObject(&q.header, geometryKindPoint, geometryTypeWorld);
    // The origin is in display pixels, so times zoom it gives world units: origin 500 at zoom 200
    // is world 100000.
    p.scalars.wide[0] = state.frame.originX * state.frame.zoom;
    p.scalars.wide[1] = state.frame.originY * state.frame.zoom;
    q.scalars.wide[0] = p.scalars.wide[0] + dx;
    q.scalars.wide[1] = p.scalars.wide[1] + dy;
    return geometryCalculateWGS84Distance(&p.header, &q.header);
}

void drawRulers(ViewState& state, int a, int b, int a1, int b1) {
    PlatformDc* dc = state.draw.surface;
    fill(dc, a, b, 84, 12, white);
    fill(dc, a, b, 12, 84, white);
    // The white strips need only 84 pixels because the fourth black cell covers 84 to 96, where
    // the scale ends.
    for (int k = 0; k < 4; ++k) {
        fill(dc, a + 12 + 24 * k, b, 12, 12, black);
        fill(dc, a, b + 12 + 24 * k, 12, 12, black);
    }
    // The strip goes on through row b1: from b + 96, a height of b1 - b - 95 ends just past it.
    // With b1 - b = 95 the height is 0 and nothing is drawn.
    lighten(dc, a, b + 96, 12, b1 - b - 95);
    lighten(dc, a + 96, b, a1 - a - 95, 12);
    dcSelectFont(dc, state.draw.labelFont);
    centredText(dc, u"0", a, b, a + 12, b + 12);

    // The scale is 96 pixels long, so at zoom 200 its end lies 19200 world units away. East and
    // south are measured separately because equal world steps need not be equal ground distances.
    const std::int64_t span = 96 * state.frame.zoom;
    const std::u16string east =
        orvik::text::toUtf16(distanceText(distanceFromCorner(state, span, 0)));
    const std::u16string south =
        orvik::text::toUtf16(distanceText(distanceFromCorner(state, 0, span)));
    dcTextOut(dc, a + 101, b, east.c_str(), -1);
    PlatformSize size{};
    dcMeasureText(dc, east.c_str(), -1, &size);
    dcSelectFont(dc, state.draw.downwardFont);
    // Turned by 270 degrees, the text runs downwards and its line height extends to the left of
    // the starting point, hence the start at a + height. The height of the east text serves
    // because both fonts have the same size.
    dcTextOut(dc, a + size.height, b + 101, south.c_str(), -1);
    dcSelectFont(dc, state.draw.labelFont);
}

void drawLabel(ViewState& state, int a, int b) {
    PlatformDc* dc = state.draw.surface;
    std::int64_t wx = 0, wy = 0;
    wrappedWorldOfDisplay(state.frame, 0, 0, &wx, &wy);
    const bool fine =
        scaleDenominator(state.frame.zoom, state.degreesPerPixel) < finestWholeMinuteScale;
    std::u16string text = coordinateLabel(wx, wy, fine);
    // The platform breaks lines at the line feed; a carriage return would show as a glyph.
    std::u16string shown;
    for (char16_t c : text)
        if (c != u'\r') shown.push_back(c);
    dcSelectFont(dc, state.draw.labelFont);
    PlatformRect measured{a, b + 60, a + 96, b + 96};
    // This call only measures: textCalculateRect stores the size of the text in measured and draws
    // nothing.
    dcDrawText(dc, shown.c_str(), -1, &measured, textWordBreak | textCalculateRect);
    const int w = measured.right - measured.left;
    const int h = measured.bottom - measured.top;
    // Centres the box on a + 60, the axis of the north arrow: a width of 70 gives a + 25. The
    // lines inside stay left-aligned.
    const int left = a + 60 - w / 2;
    lighten(dc, left, b + 60, w, h);
    PlatformRect box{left, b + 60, left + w, b + 60 + h};
    dcDrawText(dc, shown.c_str(), -1, &box, textWordBreak | textLeft | textTop | textNoClip);
}

void drawNorthArrow(ViewState& state, int a, int b) {
    PlatformDc* dc = state.draw.surface;
    // The band holds three parts of 12 pixels each, from the top: the N, the arrow head and the
    // shaft.
    lighten(dc, a + 54, b + 24, 12, 36);
    PlatformPen* previous = dcSelectPen(dc, state.draw.linePen);
    line(dc, a + 60, b + 60, a + 60, b + 48);
    dcSelectPen(dc, penStock(stockBlackPen));
    PlatformBrush* brush = dcSelectBrush(dc, brushStock(stockBlackBrush));
    const PlatformPoint triangle[3] = {{a + 60, b + 36}, {a + 66, b + 48}, {a + 54, b + 48}};
    dcPolygon(dc, triangle, 3);
    dcSelectBrush(dc, brush);
    dcSelectPen(dc, previous);
    dcSelectFont(dc, state.draw.labelFont);
    centredText(dc, u"N", a + 49, b + 24, a + 73, b + 36);
}

} // namespace

void drawDecoration(ViewState& state, const ScreenRect& area) {
    const int bits = readInt(state, config::tavloDecoration);
    // A zoom of 0 or less gives no usable scale, so nothing is drawn.
    if (bits == 0 || state.frame.zoom <= 0) return;
    PlatformDc* dc = state.draw.surface;
    dcSetTextColour(dc, black);
    dcSetBackMode(dc, backTransparent);
    if (bits & decorationRulers) drawRulers(state, area.x0, area.y0, area.x1, area.y1);
    if (bits & decorationLabel) drawLabel(state, area.x0, area.y0);
    if (bits & decorationNorth) drawNorthArrow(state, area.x0, area.y0);
}

void drawCalibrationSamples(ViewState& state, const MapEntry& entry, const WorldRect& rect,
                            std::int64_t resolutionX, std::int64_t resolutionY,
                            const ViewFrame& frame) {
    if (entry.samples == nullptr || frame.zoom <= 0) return;
    PlatformDc* dc = state.draw.surface;
    int number = 0;
    for (ListIndex at = listCreateIndex(entry.samples, 1); at != nullptr; listIndexInc(&at)) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(entry.samples, at));
        // Counted before the null check, so a number is the sample's position in the list even
        // after a gap.
        ++number;
        if (sample == nullptr) continue;
        const std::int64_t wx = sample->mapPoint.scalars.wide[0] * resolutionX + rect.x0;
        const std::int64_t wy = sample->mapPoint.scalars.wide[1] * resolutionY + rect.y0;
        // Example: wx 12345 at zoom 100 is pixel 123, and with origin 100 it lands at x = 23.
        const int x = static_cast<std::int32_t>(wx / frame.zoom - frame.originX);
        const int y = static_cast<std::int32_t>(wy / frame.zoom - frame.originY);

        PlatformPen* previous = dcSelectPen(dc, state.draw.linePen);
        line(dc, x, y, x + 20, y);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", number);
        const std::u16string text = orvik::text::toUtf16(digits);
        dcSelectFont(dc, state.draw.numberFont);
        PlatformSize size{};
        dcMeasureText(dc, text.c_str(), -1, &size);
        // The larger side becomes the diameter, so the marker is a circle: text of 18 by 32 gives
        // s = 32, from y - 16 to y + 16.
        const int s = size.width > size.height ? size.width : size.height;
        PlatformBrush* brush = dcSelectBrush(dc, brushStock(stockWhiteBrush));
        dcEllipse(dc, x + 21, y - s / 2, x + 21 + s, y - s / 2 + s);
        dcSelectBrush(dc, brush);
        dcSelectPen(dc, previous);
        // drawDecoration may return before setting these, so they are set here too.
        dcSetTextColour(dc, black);
        dcSetBackMode(dc, backTransparent);
        centredText(dc, text.c_str(), x + 21, y - s / 2, x + 21 + s, y - s / 2 + s);
    }
}

} // namespace tavlo
