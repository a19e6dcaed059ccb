// BMP, GIF and PNG (and JPEG in ink separations) through Qt's image readers, converted into
// the bitmap's one 32-bit format.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

#include "decode_bitmap.h"
#include "decoders.h"
#include "platform/draw.h"

namespace imgdecmp {
namespace {

const char* readerFormat(PictureFormat format) {
    switch (format) {
    case PictureFormat::jpeg: return "jpeg";
    case PictureFormat::png: return "png";
    case PictureFormat::gif: return "gif";
    case PictureFormat::bmp: return "bmp";
    case PictureFormat::gdal:
    case PictureFormat::unknown: break;
    }
    return nullptr;
}

bool fits(const QSize& size, const BitmapTarget& target) {
    return size.width() <= target.maxWidth && size.height() <= target.maxHeight;
}

QSize reduced(const QSize& size, const BitmapTarget& target) {
    return QSize(imageReducedSide(size.width(), target.scalePercent),
                 imageReducedSide(size.height(), target.scalePercent));
}

// Transparent parts of a picture show the white of paper.
std::uint32_t overWhite(QRgb pixel) {
    const unsigned alpha = qAlpha(pixel);
    const auto blend = [alpha](unsigned channel) {
        return (channel * alpha + 255u * (255u - alpha) + 127u) / 255u;
    };
    return 0xFF000000u | (blend(qRed(pixel)) << 16) | (blend(qGreen(pixel)) << 8) |
           blend(qBlue(pixel));
}

// Converts a band of rows at a time, so no second full-size picture is ever made.
void copyInto(const QImage& decoded, std::uint32_t* pixels, int bytesPerRow) {
    constexpr int bandRows = 64;
    const bool alpha = decoded.hasAlphaChannel();
    const int width = decoded.width();
    for (int top = 0; top < decoded.height(); top += bandRows) {
        const int rows = std::min(bandRows, decoded.height() - top);
        const QImage band =
            decoded.copy(0, top, width, rows)
                .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int row = 0; row < rows; ++row) {
            auto* destination = reinterpret_cast<std::uint32_t*>(
                reinterpret_cast<unsigned char*>(pixels) +
                static_cast<std::ptrdiff_t>(top + row) * bytesPerRow);
            const auto* source = reinterpret_cast<const QRgb*>(band.constScanLine(row));
            if (alpha) {
                std::transform(source, source + width, destination, overWhite);
            } else {
                std::memcpy(destination, source, static_cast<std::size_t>(width) * 4);
            }
        }
    }
}

} // namespace

int decodeWithQt(const PictureData& data, PictureFormat format, const BitmapTarget& target,
                 PlatformBitmap** bitmap) {
    const char* name = readerFormat(format);
    if (name == nullptr || data.empty() ||
        (format == PictureFormat::bmp && !bmpDataComplete(data.data(), data.size())) ||
        (format == PictureFormat::gif && !gifDataComplete(data.data(), data.size()))) {
        return name == nullptr ? imageDecodeUndecodable : imageDecodeDamaged;
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly)) {
        return imageDecodeFailed;
    }
    QImageReader reader(&device, name);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    const QSize announced = full.isValid() ? reduced(full, target) : full;
    if (announced.isValid() && !fits(announced, target)) {
        notePictureSize(target, full.width(), full.height(), announced.width(), announced.height());
        return imageDecodeTooLarge;
    }
    // The largest picture a request may ask for, at the widest format a reader produces
    // (8 bytes per pixel), in megabytes; beyond that a reader's own header is lying. A
    // reduced read may pass through the whole picture, whose size the caller has checked.
    qint64 limitPixels = static_cast<qint64>(target.maxWidth) * target.maxHeight;
    if (target.scalePercent != 100) {
        // A reduced read needs the size up front; the reader then scales what it reads.
        if (!announced.isValid()) {
            return imageDecodeUndecodable;
        }
        reader.setScaledSize(announced);
        limitPixels = std::max(limitPixels, static_cast<qint64>(full.width()) * full.height());
    }
    const qint64 limitMegabytes = (limitPixels * 8 >> 20) + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<qint64>(limitMegabytes, INT32_MAX)));

    PlatformBitmap* made = nullptr;
    QImage decoded;
    // The PNG and BMP readers fill the bitmap's memory themselves when they find it the right
    // shape (the GIF reader does not paint every pixel of a picture handed to it).
    if (target.scalePercent == 100 && announced.isValid() &&
        reader.imageFormat() == QImage::Format_RGB32 &&
        (format == PictureFormat::png || format == PictureFormat::bmp)) {
        made = createDecodeBitmap(target.dc, announced.width(), announced.height());
        if (made == nullptr) {
            return imageDecodeFailed;
        }
        int bytesPerRow = 0;
        std::uint32_t* pixels = bitmapGetPixels(made, &bytesPerRow);
        decoded = QImage(reinterpret_cast<uchar*>(pixels), announced.width(), announced.height(),
                         bytesPerRow, QImage::Format_RGB32);
        if (!reader.read(&decoded) || decoded.isNull()) {
            bitmapDelete(made);
            return imageDecodeDamaged;
        }
        if (decoded.constBits() == reinterpret_cast<const uchar*>(pixels) &&
            decoded.size() == announced) {
            *bitmap = made;
            return imageDecodeOk;
        }
        bitmapDelete(made);
        made = nullptr;
    } else if (!reader.read(&decoded) || decoded.isNull()) {
        return imageDecodeDamaged;
    }
    if (!fits(decoded.size(), target)) {
        notePictureSize(target, decoded.width(), decoded.height(), decoded.width(),
                        decoded.height());
        return imageDecodeTooLarge;
    }
    made = createDecodeBitmap(target.dc, decoded.width(), decoded.height());
    if (made == nullptr) {
        return imageDecodeFailed;
    }
    int bytesPerRow = 0;
    std::uint32_t* pixels = bitmapGetPixels(made, &bytesPerRow);
    copyInto(decoded, pixels, bytesPerRow);
    *bitmap = made;
    return imageDecodeOk;
}

} // namespace imgdecmp
