// JPEG through libjpeg-turbo's TurboJPEG interface, decoded straight into the bitmap's memory.
#include <turbojpeg.h>

#include <bit>
#include <climits>

#include "decode_bitmap.h"
#include "decoders.h"
#include "platform/draw.h"

namespace imgdecmp {
namespace {

// Bitmap pixels are 0xFFRRGGBB words; the padding byte libjpeg-turbo writes is 0xFF.
constexpr int bitmapPixelFormat =
    std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor() {
        if (handle != nullptr) {
            tjDestroy(handle);
        }
    }
};

} // namespace

int decodeJpeg(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap) {
    if (!jpegDataComplete(data.data(), data.size()) || data.size() > ULONG_MAX) {
        return imageDecodeDamaged;
    }
    Decompressor decompressor;
    if (decompressor.handle == nullptr) {
        return imageDecodeFailed;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(decompressor.handle, data.data(), data.size(), &width, &height,
                            &subsampling, &colourSpace) != 0) {
        return imageDecodeDamaged;
    }
    if (width <= 0 || height <= 0) {
        return imageDecodeDamaged;
    }
    const int madeWidth = imageReducedSide(width, target.scalePercent);
    const int madeHeight = imageReducedSide(height, target.scalePercent);
    if (!notePictureSize(target, width, height, madeWidth, madeHeight)) {
        return imageDecodeTooLarge;
    }
    // TurboJPEG does not turn ink separations into screen colours; Qt's reader does.
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK) {
        return decodeWithQt(data, PictureFormat::jpeg, target, bitmap);
    }
    PlatformBitmap* made = createDecodeBitmap(target.dc, madeWidth, madeHeight);
    if (made == nullptr) {
        return imageDecodeFailed;
    }
    int bytesPerRow = 0;
    auto* pixels = reinterpret_cast<unsigned char*>(bitmapGetPixels(made, &bytesPerRow));
    bool decoded = false;
    if (pixels != nullptr) {
        const MemoryPrefault prefault(pixels, static_cast<std::size_t>(bytesPerRow) * madeHeight);
        // Asked for the reduced size, TurboJPEG scales inside the inverse transform, which
        // costs a fraction of the whole decode.
        decoded = tjDecompress2(decompressor.handle, data.data(), data.size(), pixels, madeWidth,
                                bytesPerRow, madeHeight, bitmapPixelFormat, 0) == 0 ||
                  tjGetErrorCode(decompressor.handle) != TJERR_FATAL;
    }
    if (!decoded) {
        bitmapDelete(made);
        return imageDecodeDamaged;
    }
    *bitmap = made;
    return imageDecodeOk;
}

} // namespace imgdecmp
