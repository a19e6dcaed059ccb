// Bitmaps, device contexts, pens, brushes, fills, block copies and shapes.
#include <QGuiApplication>
#include <QPolygon>
#include <QScreen>

#include <cmath>
#include <limits>

#include "dc_painter.h"
#include "internal.h"

namespace platform {
namespace {

// Draws onto images in memory: a window's context works on that window's backing image, a memory
// context on the bitmap selected into it. Drawing calls open a DcPainter on the context, set up
// pen, brush or composition mode, and return 0 when the painter is not ready. Coordinates are
// logical, and a surface may have several device pixels to a logical one, so copies and pixel
// reads multiply by that ratio. Contexts refer to pens, brushes and bitmaps without owning them,
// so these must outlive their selection.
PlatformBrush stockBrushes[] = {
    {0xFFFFFF, false, true}, {0xC0C0C0, false, true}, {0x808080, false, true},
    {0x404040, false, true}, {0x000000, false, true}, {0x000000, true, true},
};
// penStock finds an entry by its distance from stockWhitePen, so the order must match those
// constants. The second entry, solid black, is the pen of a new context.
PlatformPen stockPens[] = {
    {penSolid, 1, 0xFFFFFF, true},
    {penSolid, 1, 0x000000, true},
    {penNull, 1, 0, true},
};

// A missing pen and a null pen both draw no outline.
QPen qtPen(const PlatformPen* pen) {
    if (pen == nullptr || pen->style == penNull) return QPen(Qt::NoPen);
    QPen q(toQColor(pen->colour));
    // Width 0 would mean a cosmetic pen to Qt, which ignores scaling, so the least width is 1.
    q.setWidth(pen->width < 1 ? 1 : pen->width);
    // Qt's default cap runs half the pen's width past a line's ends; the flat one stops at them.
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    if (pen->style == penDash) q.setStyle(Qt::DashLine);
    else if (pen->style == penDot) q.setStyle(Qt::DotLine);
    return q;
}

QBrush qtBrush(const PlatformBrush* brush) {
    if (brush == nullptr || brush->null) return QBrush(Qt::NoBrush);
    return QBrush(toQColor(brush->colour));
}

// A shape's outline covers left..right-1: Qt draws a 1-pixel outline one pixel wider than
// the rectangle it is given, so the shape is given one pixel less.
QRect shapeRect(PlatformDc* dc, int left, int top, int right, int bottom) {
    // A rectangle from 10 to 20 is passed on with width 9 when outlined, so that the outline's
    // last column is 19. Without an outline the fill of width 10 ends at 19 by itself.
    const bool outlined = dc->pen != nullptr && dc->pen->style != penNull;
    const int shrink = outlined ? 1 : 0;
    return QRect(left, top, right - left - shrink, bottom - top - shrink);
}

// Lines and shapes: outlined with the context's pen, filled with its brush (a polyline has no
// inside to fill).
template <typename Draw>
int drawShape(PlatformDc* dc, Draw draw) {
    DcPainter p(dc);
    if (!p.ok()) return 0;
    p->setPen(qtPen(dc->pen));
    p->setBrush(qtBrush(dc->brush));
    draw(*p);
    return 1;
}

QPolygon polygonOf(const PlatformPoint* points, int count) {
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    return polygon;
}

// Translates a copy operation into Qt's mode. When supported comes back false, the returned mode
// is just a filler and must not be used. Operations that need no source are not known here;
// dcBitBlt deals with them before.
QPainter::CompositionMode modeOf(std::uint32_t rop, bool* supported) {
    *supported = true;
    switch (rop) {
    case ropSourceCopy: return QPainter::CompositionMode_Source;
    case ropSourcePaint: return QPainter::RasterOp_SourceOrDestination;
    case ropSourceAnd: return QPainter::RasterOp_SourceAndDestination;
    case ropSourceInvert: return QPainter::RasterOp_SourceXorDestination;
    default: *supported = false; return QPainter::CompositionMode_Source;
    }
}

// Serves the operations that need no source. What is neither blackness nor whiteness is painted
// with the context's brush.
bool fillByRop(PlatformDc* dc, const QRect& r, std::uint32_t rop) {
    DcPainter p(dc);
    if (!p.ok()) return false;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    if (rop == ropBlackness) p->fillRect(r, Qt::black);
    else if (rop == ropWhiteness) p->fillRect(r, Qt::white);
    else p->fillRect(r, qtBrush(dc->brush));
    return true;
}

int fillColour(PlatformDc* dc, const PlatformRect* rect, PlatformColour colour,
               QPainter::CompositionMode mode) {
    if (rect == nullptr) return 0;
    DcPainter p(dc);
    if (!p.ok()) return 0;
    p->setCompositionMode(mode);
    p->fillRect(toQRect(*rect), toQColor(colour));
    return 1;
}

// Position and size are both multiplied, so (3, 4, 10, 5) at ratio 2 becomes (6, 8, 20, 10).
QRect scaled(const QRect& r, int ratio) {
    return ratio == 1 ? r
                      : QRect(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
}

// Copies part of the source into target; only a stretch applies the context's smoothing. Both
// rectangles are logical, each in its own context's pixels; between two surfaces of one ratio
// the copy is pixel for pixel.
int copyPart(PlatformDc* destination, const QRect& target, PlatformDc* source, const QRect& part,
             std::uint32_t rop, bool stretch) {
    bool supported = false;
    const QPainter::CompositionMode mode = modeOf(rop, &supported);
    QImage* from = dcTarget(source);
    // Checked before a painter is opened, so an unknown operation or a source without a surface
    // leaves the destination untouched.
    if (!supported || from == nullptr) return 0;
    // Uses the source's ratio, while the target below uses the destination's; the two may differ.
    const QRect devicePart = scaled(part, ratioOf(*from));
    // Copying within one surface reads the part first, so overlapping moves come out whole.
    const QImage copied = (dcTarget(destination) == from) ? from->copy(devicePart) : QImage();
    DcPainter p(destination, true);
    if (!p.ok()) return 0;
    const QRect to = scaled(target, p.ratio());
    p->setCompositionMode(mode);
    // Smoothing needs both a stretch call and the context's smooth mode, so a plain block copy
    // stays unsmoothed even between different ratios.
    p->setRenderHint(QPainter::SmoothPixmapTransform,
                     stretch && destination->stretchMode == stretchSmooth);
    // The copy holds just the part, starting at 0, 0, so its own rectangle is the source here and
    // not devicePart.
    if (!copied.isNull()) p->drawImage(to, copied, copied.rect());
    else p->drawImage(to, *from, devicePart);
    return 1;
}

} // namespace

int ratioOf(const QImage& image) {
    const long r = std::lround(image.devicePixelRatio());
    return r < 1 ? 1 : static_cast<int>(r);
}

// Whole ratios only: a surface of 1.5 device pixels per logical one would put every other
// logical pixel's edge inside a device pixel. The window's own paint scales what is left.
int windowRatio(PlatformWindow* window) {
    // A window that is gone or has no client widget counts as ratio 1.
    if (!isLive(window) || window->client == nullptr) return 1;
    const long r = std::lround(window->client->devicePixelRatioF());
    return r < 1 ? 1 : static_cast<int>(r);
}

// Gives the image behind a context, or null if there is none. The window is checked on each call,
// so a context that outlives its window loses its surface instead of reaching into freed memory.
// The pointer belongs to the bitmap or window and should not be kept.
QImage* dcTarget(PlatformDc* dc) {
    if (dc == nullptr) return nullptr;
    if (dc->memory) {
        PlatformBitmap* b = dc->bitmap != nullptr ? dc->bitmap : dc->placeholder;
        return b != nullptr ? &b->image : nullptr;
    }
    return isLive(dc->window) ? &dc->window->backing : nullptr;
}

// Schedules a repaint after drawing on a window's context; dc must not be null. Memory contexts
// have nothing on screen. Nothing is scheduled while the window is painting, or the paint would
// keep asking for another.
void dcTouched(PlatformDc* dc) {
    if (!dc->memory && isLive(dc->window) && dc->window->client != nullptr && onUiThread() &&
        !dc->window->painting)
        dc->window->client->update();
}

PlatformDc* makeWindowDc(PlatformWindow* window) {
    auto* dc = new (std::nothrow) PlatformDc;
    if (dc == nullptr) return nullptr;
    dc->window = window;
    // Taken once, here; the context does not follow a later change of the window's ratio.
    dc->ratio = windowRatio(window);
    dc->pen = &stockPens[1];
    dc->brush = &stockBrushes[0];
    return dc;
}

} // namespace platform

using namespace platform;

// The pixels hold arbitrary values until the caller writes them. Use bitmapCreate for a black
// start.
PLATFORM_API PlatformBitmap* bitmapCreateUncleared(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new (std::nothrow) PlatformBitmap;
    if (b == nullptr) return nullptr;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull()) { // Qt gives a null image when the memory is not there
        delete b;
        return nullptr;
    }
    return b;
}

PLATFORM_API PlatformBitmap* bitmapCreate(int width, int height) {
    PlatformBitmap* b = bitmapCreateUncleared(width, height);
    if (b != nullptr) b->image.fill(Qt::black);
    return b;
}

// Takes a logical size and allocates device pixels: 100 by 50 for a context of ratio 2 gives an
// image of 200 by 100. Sizes of 0 or less are refused by bitmapCreate.
PLATFORM_API PlatformBitmap* bitmapCreateCompatible(PlatformDc* dc, int width, int height) {
    const int ratio = dc != nullptr ? dc->ratio : 1;
    constexpr int most = std::numeric_limits<int>::max();
    // Dividing first avoids overflow in the products below; at ratio 2 the largest side let
    // through is 1073741823.
    if (width > most / ratio || height > most / ratio) return nullptr;
    PlatformBitmap* b = bitmapCreate(width * ratio, height * ratio);
    // Without this ratioOf would give 1, and bitmapGetSize would report 200 by 100 for the bitmap
    // asked for as 100 by 50.
    if (b != nullptr) b->image.setDevicePixelRatio(ratio);
    return b;
}

// A context keeps just the pointer, so select the bitmap out of its contexts before deleting it.
PLATFORM_API void bitmapDelete(PlatformBitmap* bitmap) { delete bitmap; }

// Reports the logical size; the device size is this times bitmapGetPixelRatio.
PLATFORM_API int bitmapGetSize(PlatformBitmap* bitmap, PlatformSize* size) {
    if (bitmap == nullptr || size == nullptr) return 0;
    const int ratio = ratioOf(bitmap->image);
    *size = PlatformSize{bitmap->image.width() / ratio, bitmap->image.height() / ratio};
    return 1;
}

PLATFORM_API int bitmapGetPixelRatio(PlatformBitmap* bitmap) {
    return bitmap != nullptr ? ratioOf(bitmap->image) : 0;
}

// The pixels are device pixels and the row step is in bytes: 100 logical pixels at ratio 2 are 200
// pixels, or 800 bytes, a row. The memory belongs to the bitmap and goes with it.
PLATFORM_API std::uint32_t* bitmapGetPixels(PlatformBitmap* bitmap, int* bytesPerRow) {
    if (bitmap == nullptr) return nullptr;
    if (bytesPerRow != nullptr) *bytesPerRow = static_cast<int>(bitmap->image.bytesPerLine());
    return reinterpret_cast<std::uint32_t*>(bitmap->image.bits());
}

PLATFORM_API PlatformDc* dcCreateCompatible(PlatformDc* reference) {
    if (!ensureUp()) return nullptr;
    auto* dc = new (std::nothrow) PlatformDc;
    if (dc == nullptr) return nullptr;
    dc->memory = true;
    dc->ratio = reference != nullptr ? reference->ratio : 1;
    // Gives the context a surface of one logical pixel until a bitmap is selected. The ratio must
    // be set before, since bitmapCreateCompatible reads it from dc.
    dc->placeholder = bitmapCreateCompatible(dc, 1, 1);
    dc->pen = &stockPens[1];
    dc->brush = &stockBrushes[0];
    return dc;
}

// Frees the placeholder, which the context owns, and leaves the selected bitmap, pen and brush to
// their owners.
PLATFORM_API void dcDelete(PlatformDc* dc) {
    if (dc == nullptr) return;
    delete dc->placeholder;
    delete dc;
}

// Passing null goes back to the placeholder. The previous bitmap is null at the first selection,
// so a null result does not by itself mean failure.
PLATFORM_API PlatformBitmap* dcSelectBitmap(PlatformDc* dc, PlatformBitmap* bitmap) {
    if (dc == nullptr || !dc->memory) return nullptr;
    PlatformBitmap* previous = dc->bitmap;
    dc->bitmap = bitmap;
    return previous;
}

PLATFORM_API PlatformBitmap* dcGetBitmap(PlatformDc* dc) {
    return dc != nullptr ? dc->bitmap : nullptr;
}

// The context is ignored and the primary screen answers, which is why screenGetSize can pass null.
PLATFORM_API int dcGetDeviceCaps(PlatformDc*, int cap) {
    if (!ensureUp()) return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 0;
    switch (cap) {
    case capHorizontalResolution: return screen->geometry().width();
    case capVerticalResolution: return screen->geometry().height();
    case capBitsPerPixel: return 32;
    // Adding 0.5 before the cast rounds to nearest: 95.6 becomes 96.
    case capLogicalPixelsX: return static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    case capLogicalPixelsY: return static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
    default: return 0;
    }
}

PLATFORM_API int screenGetSize(PlatformSize* size) {
    if (size == nullptr || !ensureUp()) return 0;
    *size = PlatformSize{dcGetDeviceCaps(nullptr, capHorizontalResolution),
                         dcGetDeviceCaps(nullptr, capVerticalResolution)};
    return 1;
}

PLATFORM_API PlatformPen* penCreate(int style, int width, PlatformColour colour) {
    if (style != penSolid && style != penDash && style != penDot && style != penNull)
        return nullptr;
    auto* pen = new (std::nothrow) PlatformPen;
    if (pen == nullptr) return nullptr;
    pen->style = style;
    pen->width = width < 1 ? 1 : width;
    // Keeps the low 24 bits, so 0xFF102030 is stored as 0x102030.
    pen->colour = colour & 0xFFFFFFu;
    return pen;
}

// Stock pens live in a static array and must not reach delete, so asking to delete one does
// nothing; brushDelete does the same.
PLATFORM_API void penDelete(PlatformPen* pen) {
    if (pen != nullptr && !pen->stock) delete pen;
}

PLATFORM_API PlatformBrush* brushCreateSolid(PlatformColour colour) {
    auto* brush = new (std::nothrow) PlatformBrush;
    if (brush == nullptr) return nullptr;
    brush->colour = colour & 0xFFFFFFu;
    return brush;
}

PLATFORM_API void brushDelete(PlatformBrush* brush) {
    if (brush != nullptr && !brush->stock) delete brush;
}

PLATFORM_API PlatformBrush* brushStock(int which) {
    if (which < stockWhiteBrush || which > stockNullBrush) return nullptr;
    // The constant is used directly as the index, so the array's order must match the stock brush
    // constants.
    return &stockBrushes[which];
}

PLATFORM_API PlatformPen* penStock(int which) {
    if (which < stockWhitePen || which > stockNullPen) return nullptr;
    return &stockPens[which - stockWhitePen];
}

// A value other than the menu colour gives white, unknown ones included.
PLATFORM_API PlatformColour systemColour(int which) {
    return which == systemColourMenu ? platformRgb(0xF0, 0xF0, 0xF0) : platformRgb(255, 255, 255);
}

// Null is refused and the current pen stays. Keep the returned pen to put it back before deleting
// the new one.
PLATFORM_API PlatformPen* dcSelectPen(PlatformDc* dc, PlatformPen* pen) {
    if (dc == nullptr || pen == nullptr) return nullptr;
    PlatformPen* previous = dc->pen;
    dc->pen = pen;
    return previous;
}

PLATFORM_API PlatformBrush* dcSelectBrush(PlatformDc* dc, PlatformBrush* brush) {
    if (dc == nullptr || brush == nullptr) return nullptr;
    PlatformBrush* previous = dc->brush;
    dc->brush = brush;
    return previous;
}

// The result is the old colour; for a null context it is 0, which is also black.
PLATFORM_API PlatformColour dcSetTextColour(PlatformDc* dc, PlatformColour colour) {
    if (dc == nullptr) return 0;
    const PlatformColour previous = dc->textColour;
    dc->textColour = colour & 0xFFFFFFu;
    return previous;
}

PLATFORM_API PlatformColour dcSetBackColour(PlatformDc* dc, PlatformColour colour) {
    if (dc == nullptr) return 0;
    const PlatformColour previous = dc->backColour;
    dc->backColour = colour & 0xFFFFFFu;
    return previous;
}

PLATFORM_API int dcSetBackMode(PlatformDc* dc, int mode) {
    if (dc == nullptr || (mode != backTransparent && mode != backOpaque)) return 0;
    const int previous = dc->backMode;
    dc->backMode = mode;
    return previous;
}

PLATFORM_API int dcFillRect(PlatformDc* dc, const PlatformRect* rect, PlatformBrush* brush) {
    if (rect == nullptr || brush == nullptr) return 0;
    // A null brush paints nothing and counts as success.
    if (brush->null) return 1;
    return dcFillColour(dc, rect, brush->colour);
}

PLATFORM_API int dcFillColour(PlatformDc* dc, const PlatformRect* rect, PlatformColour colour) {
    return fillColour(dc, rect, colour, QPainter::CompositionMode_Source);
}

// Combines bit by bit with what is there: 0x00FF00 over 0xFF0000 gives 0xFFFF00.
PLATFORM_API int dcOrColour(PlatformDc* dc, const PlatformRect* rect, PlatformColour colour) {
    return fillColour(dc, rect, colour, QPainter::RasterOp_SourceOrDestination);
}

PLATFORM_API int dcBitBlt(PlatformDc* destination, int x, int y, int width, int height,
                          PlatformDc* source, int sourceX, int sourceY, std::uint32_t rop) {
    if (destination == nullptr || width < 0 || height < 0) return 0;
    const QRect target(x, y, width, height);
    // These operations never look at source, which may therefore be null. The brush used for the
    // pattern is the destination's.
    if (rop == ropBlackness || rop == ropWhiteness || rop == ropPatternCopy)
        return fillByRop(destination, target, rop) ? 1 : 0;
    return copyPart(destination, target, source, QRect(sourceX, sourceY, width, height), rop,
                    false);
}

PLATFORM_API int dcSetStretchMode(PlatformDc* dc, int mode) {
    if (dc == nullptr || (mode != stretchNearest && mode != stretchSmooth)) return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

// Unlike dcBitBlt it refuses empty sizes, and it has no branch for blackness, whiteness or pattern
// copies, so those return 0.
PLATFORM_API int dcStretchBlt(PlatformDc* destination, int x, int y, int width, int height,
                              PlatformDc* source, int sourceX, int sourceY, int sourceWidth,
                              int sourceHeight, std::uint32_t rop) {
    if (destination == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return 0;
    return copyPart(destination, QRect(x, y, width, height), source,
                    QRect(sourceX, sourceY, sourceWidth, sourceHeight), rop, true);
}

PLATFORM_API int dcDrawBitmap(PlatformDc* dc, const PlatformRect* destination,
                              PlatformBitmap* bitmap, const PlatformRect* source) {
    if (dc == nullptr || destination == nullptr || bitmap == nullptr) return 0;
    // A given source rectangle is logical and is scaled to device pixels; null takes the whole
    // image, whose rectangle is in device pixels already.
    const QRect from =
        source != nullptr ? scaled(toQRect(*source), ratioOf(bitmap->image)) : bitmap->image.rect();
    if (from.isEmpty() || toQRect(*destination).isEmpty()) return 0;
    DcPainter p(dc, true);
    if (!p.ok()) return 0;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->setRenderHint(QPainter::SmoothPixmapTransform, dc->stretchMode == stretchSmooth);
    p->drawImage(scaled(toQRect(*destination), p.ratio()), bitmap->image, from);
    return 1;
}

PLATFORM_API int dcPolyline(PlatformDc* dc, const PlatformPoint* points, int count) {
    if (points == nullptr || count < 2) return 0;
    return drawShape(dc, [&](QPainter& p) { p.drawPolyline(polygonOf(points, count)); });
}

// Qt joins the last point to the first and fills the inside, which dcPolyline does not.
PLATFORM_API int dcPolygon(PlatformDc* dc, const PlatformPoint* points, int count) {
    if (points == nullptr || count < 2) return 0;
    return drawShape(dc, [&](QPainter& p) { p.drawPolygon(polygonOf(points, count)); });
}

// Right and bottom are exclusive; an empty or reversed rectangle draws nothing and returns 0.
PLATFORM_API int dcRectangle(PlatformDc* dc, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return 0;
    return drawShape(dc, [&](QPainter& p) { p.drawRect(shapeRect(dc, left, top, right, bottom)); });
}

PLATFORM_API int dcEllipse(PlatformDc* dc, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return 0;
    return drawShape(dc,
                     [&](QPainter& p) { p.drawEllipse(shapeRect(dc, left, top, right, bottom)); });
}

PLATFORM_API int dcGetPixel(PlatformDc* dc, int x, int y, PlatformColour* colour) {
    QImage* image = dcTarget(dc);
    if (image == nullptr || colour == nullptr) return 0;
    // A logical pixel's colour is that of its top-left device pixel.
    const int ratio = ratioOf(*image);
    // At ratio 2 the logical pixel 3, 4 is read at 6, 8. Outside the image the call returns 0 and
    // leaves colour unset.
    if (!image->valid(x * ratio, y * ratio)) return 0;
    // The clip is kept in logical coordinates, so it is tested with x and y before scaling.
    if (dc->clipped && !dc->clip.contains(QPoint(x, y))) return 0;
    *colour = image->pixel(x * ratio, y * ratio) & 0xFFFFFFu;
    return 1;
}
