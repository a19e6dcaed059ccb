// Fonts, text output and measuring, and icons.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>

#include <cmath>

#include "dc_painter.h"
#include "internal.h"

namespace platform {
namespace {

// Draws and measures text on a device context through Qt, builds fonts from a caller's spec, and
// makes and paints square icons. Text passes through prepared first, then uses the font selected
// in the context or the default one. Drawing goes through TextPainter, whose ok() must be checked
// before use, while measuring needs only font metrics. Icons from a file or a bitmap both end in
// makeIcon, which fixes their size and pixel format.
const QString defaultFace = QStringLiteral("DejaVu Sans");

QFont fontOf(PlatformDc* dc) { return dc->font != nullptr ? dc->font->font : defaultFont(); }

int escapementOf(PlatformDc* dc) { return dc->font != nullptr ? dc->font->escapement : 0; }

// Carriage returns are line ends' first half here; Qt would draw them as a glyph.
QString prepared(const char16_t* text, int length) {
    QString s = toQString(text, length);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.remove(QChar('\r'));
    return s;
}

// Each axis ends up with exactly one alignment. Centre is tested first, so it wins over right or
// bottom, and no flag at all means left and top.
int qtFlags(unsigned flags) {
    int q = 0;
    if (flags & textCenter) q |= Qt::AlignHCenter;
    else if (flags & textRight) q |= Qt::AlignRight;
    else q |= Qt::AlignLeft;
    if (flags & textVerticalCenter) q |= Qt::AlignVCenter;
    else if (flags & textBottom) q |= Qt::AlignBottom;
    else q |= Qt::AlignTop;
    if (flags & textWordBreak) q |= Qt::TextWordWrap;
    if (flags & textSingleLine) q |= Qt::TextSingleLine;
    if (flags & textNoClip) q |= Qt::TextDontClip;
    return q;
}

// A painter that writes with the context's font and text colour.
class TextPainter : public DcPainter {
public:
    explicit TextPainter(PlatformDc* dc) : DcPainter(dc) {
        // When the base class could not start painting, font and pen are left alone and the caller
        // sees the same ok() result.
        if (!ok()) return;
        (*this)->setFont(fontOf(dc));
        (*this)->setPen(toQColor(dc->textColour));
    }
};

// The aspect ratio is ignored, so a 64 by 32 image is stretched to fill the square. The caller
// owns the result, which is null when memory runs out.
PlatformIcon* makeIcon(const QImage& image, int size, Qt::TransformationMode scaling) {
    auto* icon = new (std::nothrow) PlatformIcon;
    if (icon == nullptr) return nullptr;
    icon->image = image.scaled(size, size, Qt::IgnoreAspectRatio, scaling)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    icon->size = size;
    return icon;
}

} // namespace

QFont defaultFont() {
    QFont f(defaultFace);
    f.setPixelSize(12);
    return f;
}

} // namespace platform

using namespace platform;

PLATFORM_API PlatformFont* fontCreate(const PlatformFontSpec* spec) {
    if (spec == nullptr || !ensureUp()) return nullptr;
    QString face = toQString(spec->face);
    // An empty or uninstalled face is replaced here, so Qt does not choose a substitute of its
    // own.
    if (face.isEmpty() || !QFontDatabase::families().contains(face)) face = defaultFace;
    QFont f(face);
    if (spec->height > 0) {
        // The cell height is ascent plus descent; Qt sizes the em, which is smaller.
        int pixels = spec->height;
        // The em is first set to the full cell height to see how far the font overshoots. If
        // height 20 measures 24, the scaled size is 20 * 20 / 24, rounded to 17, and the loop then
        // steps down while the font is still too tall. A font that already fits is not enlarged.
        f.setPixelSize(pixels);
        const int first = QFontMetrics(f).height();
        if (first > spec->height) {
            pixels =
                std::max(1, static_cast<int>(std::lround(pixels * double(spec->height) / first)));
            f.setPixelSize(pixels);
            while (pixels > 1 && QFontMetrics(f).height() > spec->height) f.setPixelSize(--pixels);
        }
    } else if (spec->height < 0) {
        // A negative height gives the em size directly, so -16 means 16 pixels with no fitting.
        f.setPixelSize(-spec->height);
    } else {
        f.setPixelSize(12);
    }
    if (spec->width > 0) {
        const int natural = QFontMetrics(f).averageCharWidth();
        // Stretch is a percentage of the natural width: 6 wanted against 8 natural gives 75. The
        // clamp keeps it in the range Qt accepts.
        if (natural > 0) f.setStretch(std::clamp(100 * spec->width / natural, 1, 4000));
    }
    // Zero or less asks for the normal weight, 400; other values are held to Qt's scale of 1 to
    // 1000.
    const int weight = spec->weight <= 0 ? 400 : std::clamp(spec->weight, 1, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(spec->italic != 0);
    auto* font = new (std::nothrow) PlatformFont;
    if (font == nullptr) return nullptr;
    font->font = f;
    font->escapement = spec->escapement;
    return font;
}

PLATFORM_API void fontDelete(PlatformFont* font) { delete font; }

// The context only borrows the font, so it must outlive its selection. The previous one is
// returned for the caller to put back; it is null if none had been selected.
PLATFORM_API PlatformFont* dcSelectFont(PlatformDc* dc, PlatformFont* font) {
    if (dc == nullptr || font == nullptr) return nullptr;
    PlatformFont* previous = dc->font;
    dc->font = font;
    return previous;
}

PLATFORM_API int dcTextOut(PlatformDc* dc, int x, int y, const char16_t* text, int length) {
    if (dc == nullptr || text == nullptr) return 0;
    const QString s = prepared(text, length);
    TextPainter p(dc);
    if (!p.ok()) return 0;
    const QFontMetrics metrics(p->font());
    // The origin moves to the text position before any rotation, so the text turns about its own
    // starting corner.
    p->translate(x, y);
    // The escapement is in tenths of a degree, counter-clockwise, while Qt turns clockwise for
    // positive angles: 900 becomes -90.
    if (escapementOf(dc) != 0) p->rotate(-escapementOf(dc) / 10.0);
    if (dc->backMode == backOpaque)
        p->fillRect(QRect(0, 0, metrics.horizontalAdvance(s), metrics.height()),
                    toQColor(dc->backColour));
    // Qt places text by its baseline, so adding the ascent makes y the top of the line.
    p->drawText(0, metrics.ascent(), s);
    return 1;
}

PLATFORM_API int dcMeasureText(PlatformDc* dc, const char16_t* text, int length,
                               PlatformSize* size) {
    if (dc == nullptr || text == nullptr || size == nullptr) return 0;
    const QString s = prepared(text, length);
    const QFontMetrics metrics(fontOf(dc));
    // The huge box leaves line feeds as the only cause of a new line.
    const QRect box =
        metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, s);
    // A single line reports its advance, the distance to where following text would start; several
    // lines report their common box.
    const bool lines = s.contains(QChar('\n'));
    *size = PlatformSize{lines ? box.width() : metrics.horizontalAdvance(s),
                         lines ? box.height() : metrics.height()};
    return 1;
}

PLATFORM_API int dcDrawText(PlatformDc* dc, const char16_t* text, int length, PlatformRect* rect,
                            unsigned flags) {
    if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
    const QString s = prepared(text, length);
    const QRect box = toQRect(*rect);
    const int qflags = qtFlags(flags);
    const QFontMetrics metrics(fontOf(dc));
    if (flags & textCalculateRect) {
        // Without word break a line is as long as it needs; with it, as wide as the box.
        const QRect limit(box.left(), box.top(),
                          (flags & textWordBreak) ? std::max(box.width(), 1) : 100000, 100000);
        // Only the size of the result is used, so the alignments that would shift it within the
        // limit are removed.
        const QRect needed = metrics.boundingRect(
            limit,
            qflags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), s);
        // Left and top stay fixed. Empty text gets no height, and other text at least one full
        // font line.
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + (s.isEmpty() ? 0 : std::max(needed.height(), metrics.height()));
        return rect->bottom - rect->top;
    }
    TextPainter p(dc);
    if (!p.ok()) return 0;
    const QRect used = metrics.boundingRect(box, qflags, s);
    // Intersecting narrows a clip the painter already has instead of replacing it.
    if (!(flags & textNoClip)) p->setClipRect(box, Qt::IntersectClip);
    if (dc->backMode == backOpaque) p->fillRect(used, toQColor(dc->backColour));
    p->drawText(box, qflags, s);
    return used.height();
}

PLATFORM_API PlatformIcon* iconLoadFile(const char16_t* path, int size) {
    if (path == nullptr || size <= 0 || !ensureUp()) return nullptr;
    QImageReader reader(toQString(path));
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    return makeIcon(image, size, Qt::SmoothTransformation);
}

PLATFORM_API PlatformIcon* iconCreateFromBitmap(PlatformBitmap* bitmap, PlatformColour transparent,
                                                int size) {
    if (bitmap == nullptr || size <= 0) return nullptr;
    QImage image = bitmap->image.convertToFormat(QImage::Format_ARGB32);
    // Opaque pixels carry full alpha in this format, so the key needs it too. Only exact matches
    // become transparent.
    const QRgb key = 0xFF000000u | (transparent & 0xFFFFFFu);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
    // Fast scaling picks existing pixels; smooth scaling would blend the cut-out edges into
    // half-transparent ones.
    return makeIcon(image, size, Qt::FastTransformation);
}

PLATFORM_API void iconDelete(PlatformIcon* icon) { delete icon; }

PLATFORM_API int iconGetSize(PlatformIcon* icon) { return icon != nullptr ? icon->size : 0; }

PLATFORM_API int dcDrawIcon(PlatformDc* dc, int x, int y, PlatformIcon* icon) {
    if (dc == nullptr || icon == nullptr) return 0;
    QImage* target = dcTarget(dc);
    if (target == nullptr) return 0;
    {
        // The inner block ends the painter before dcTouched is called for the changed target.
        QPainter p(target);
        if (dc->clipped) p.setClipRegion(dc->clip);
        p.drawImage(x, y, icon->image);
    }
    dcTouched(dc);
    return 1;
}
