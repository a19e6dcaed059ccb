// The module's entry: checks the request, reads the picture through its callback, decodes it
// into a new bitmap and reports the finished picture to the progress callback.
#include "decoders.h"
#include "platform/draw.h"

namespace imgdecmp {
namespace {

// More compressed data than any picture within the size limits needs.
constexpr std::size_t dataLimit = std::size_t{1} << 30;

bool requestUsable(const ImageDecodeRequest* request) {
    return request != nullptr && request->size >= sizeof(ImageDecodeRequest) &&
           request->buffer != nullptr && request->bufferSize > 0 && request->bitmap != nullptr &&
           request->getData != nullptr && request->bitsPerPixel == 32 &&
           imageReducedSide(1, request->scalePercent) == 1 && request->maxWidth > 0 &&
           request->maxHeight > 0;
}

} // namespace

int decodeData(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap) {
    const PictureFormat format = sniffFormat(data.data(), data.size());
    switch (format) {
    case PictureFormat::jpeg: return decodeJpeg(data, target, bitmap);
    case PictureFormat::png:
    case PictureFormat::gif:
    case PictureFormat::bmp: return decodeWithQt(data, format, target, bitmap);
    case PictureFormat::gdal: return decodeWithGdal(data, target, bitmap);
    case PictureFormat::unknown: break;
    }
    return imageDecodeUndecodable;
}

} // namespace imgdecmp

extern "C" __attribute__((visibility("default"))) int DecompressImageIndirect(
    ImageDecodeRequest* request) {
    using namespace imgdecmp;
    if (!requestUsable(request)) {
        return imageDecodeInvalid;
    }
    *request->bitmap = nullptr;
    // This decoder offers nothing beyond what the progress callback is told.
    if (request->render != nullptr) {
        *request->render = nullptr;
    }
    try {
        PictureData data;
        if (!readAll(*request, dataLimit, data)) {
            return imageDecodeUndecodable;
        }
        PlatformBitmap* bitmap = nullptr;
        PlatformSize size{};
        const int status =
            decodeData(data,
                       BitmapTarget{request->dc, request->maxWidth, request->maxHeight,
                                    request->scalePercent, &size},
                       &bitmap);
        request->pictureWidth = size.width;
        request->pictureHeight = size.height;
        if (status != imageDecodeOk) {
            return status;
        }
        *request->bitmap = bitmap;
        if (request->progress != nullptr) {
            PlatformSize size{};
            bitmapGetSize(bitmap, &size);
            const ImageRender render{size.width, size.height};
            request->progress(&render, 1, request->user);
        }
        return imageDecodeOk;
    } catch (...) {
        // Out of memory while gathering the data or inside a reader.
        return imageDecodeFailed;
    }
}
