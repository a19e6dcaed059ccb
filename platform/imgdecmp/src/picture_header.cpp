// Telling a picture's size from its header alone, for callers that decode it later.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

#include "decoders.h"

namespace imgdecmp {
namespace {

// A header is read in steps up to this much: a JPEG's frame header may follow large
// embedded segments (a thumbnail, a colour profile), the other formats need a few bytes.
constexpr std::size_t headerLimit = std::size_t{16} << 20;
// Enough for the headers of the formats Qt reads here.
constexpr std::size_t qtHeaderBytes = 4096;

// The range 0xC0 to 0xCF holds the frame headers, but in JPEG 0xC4 defines Huffman tables, 0xC8 is
// reserved and 0xCC sets arithmetic coding, so their segments carry no picture size.
bool isFrameMarker(unsigned char code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

} // namespace

// Gives 1 with both sizes set, 0 when the bytes end before the answer, -1 when more bytes cannot
// help. Each call walks from the start and keeps no state, so the caller can repeat it on a
// growing prefix.
int jpegHeaderSize(const unsigned char* data, std::size_t size, int* width, int* height) {
    if (size < 2) return 0;
    if (data[0] != 0xFF || data[1] != 0xD8) return -1;
    std::size_t at = 2;
    for (;;) {
        while (at < size && data[at] != 0xFF) ++at;
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) return 0;
        const unsigned char code = data[at++];
        // The image data or its end before any frame header: nothing to size.
        if (code == 0xD9 || code == 0xDA) return -1;
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;
        if (size - at < 2) return 0;
        // The big-endian length counts its own two bytes: 00 10 means 16, and adding 16 to the
        // position lands right behind the segment. A value below 2 would not even cover the field
        // itself.
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2) return -1;
        if (isFrameMarker(code)) {
            if (length < 8) return -1;
            // Length, precision, height and width take 2 + 1 + 2 + 2 = 7 bytes, so the size can be
            // told before the rest of the segment arrives.
            if (size - at < 7) return 0;
            *height = (data[at + 3] << 8) | data[at + 4];
            *width = (data[at + 5] << 8) | data[at + 6];
            return *width > 0 && *height > 0 ? 1 : -1;
        }
        if (size - at < length) return 0;
        at += length;
    }
}

// Answers like jpegHeaderSize, but 0 is possible only below qtHeaderBytes; from there on an
// unreadable size counts as final.
int qtHeaderSize(const unsigned char* data, std::size_t size, PictureFormat format, int* width,
                 int* height) {
    const char* name = format == PictureFormat::png   ? "png"
                       : format == PictureFormat::gif ? "gif"
                       : format == PictureFormat::bmp ? "bmp"
                                                      : nullptr;
    if (name == nullptr) return -1;
    // The array refers to the caller's bytes without copying them, so they must stay unchanged
    // while the reader is in use.
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly)) return -1;
    QImageReader reader(&device, name);
    reader.setAutoTransform(false);
    const QSize announced = reader.size();
    if (!announced.isValid() || announced.width() <= 0 || announced.height() <= 0)
        return size >= qtHeaderBytes ? -1 : 0;
    *width = announced.width();
    *height = announced.height();
    return 1;
}

} // namespace imgdecmp

// Collects the callback's bytes and tries for a size after each call. The render record is written
// only on success, and the bytes read are not handed back, so decoding later needs the data
// supplied afresh.
extern "C" __attribute__((visibility("default"))) int InspectImageIndirect(
    ImageDecodeRequest* request, ImageRender* render) {
    using namespace imgdecmp;
    if (request == nullptr || render == nullptr || request->size < sizeof(ImageDecodeRequest) ||
        request->buffer == nullptr || request->bufferSize <= 0 || request->getData == nullptr) {
        return imageDecodeInvalid;
    }
    try {
        PictureData data;
        for (;;) {
            const int got = request->getData(request->buffer, request->bufferSize, request->user);
            const bool ended = got <= 0;
            if (!ended) {
                // A callback that reports more than the buffer holds is cut to the buffer's size,
                // which keeps the insert within it.
                const std::size_t count =
                    static_cast<std::size_t>(std::min(got, request->bufferSize));
                data.insert(data.end(), request->buffer, request->buffer + count);
            }
            const PictureFormat format = sniffFormat(data.data(), data.size());
            // Below 8 bytes an unknown format may just be an incomplete PNG signature, so reading
            // goes on unless the data has ended.
            if (format == PictureFormat::unknown && (data.size() >= 8 || ended))
                return imageDecodeUndecodable;
            int width = 0;
            int height = 0;
            int found = 0;
            if (format == PictureFormat::jpeg) {
                found = jpegHeaderSize(data.data(), data.size(), &width, &height);
            } else if (format != PictureFormat::unknown &&
                       (data.size() >= qtHeaderBytes || ended)) {
                found = qtHeaderSize(data.data(), data.size(), format, &width, &height);
                if (found == 0) found = -1;
            }
            if (found == 1) {
                *render = ImageRender{width, height};
                return imageDecodeOk;
            }
            // Checked after the size was tried, so a header completed by the last bytes still
            // counts.
            if (found < 0 || ended || data.size() >= headerLimit) return imageDecodeUndecodable;
        }
    } catch (...) {
        // Growing the data can throw, and no exception may leave through the C interface.
        return imageDecodeFailed;
    }
}
