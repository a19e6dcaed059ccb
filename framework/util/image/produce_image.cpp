// Turning a picture file into an image record through the decoder module.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "decoder_module.h"
#include "kalmo/image.h"

namespace {

constexpr int readBufferSize = 4096;
// Largest width and height asked for by default; produceReducedBitmap replaces both limits with
// its caller's.
constexpr int maximumSide = 10000;
constexpr std::size_t fileBufferSize = std::size_t{1} << 16;

// Travels through the decoder as the request's user word, so the callbacks can find their file and
// image. The image is null when inspecting or reducing, where progress is not installed and
// getData needs the file alone.
struct ProductionContext {
    Image* image;
    std::FILE* file;
};

// Fills the decoder's buffer with at most count bytes. A return of 0 stands for the end of the
// file, a read error and an unusable buffer alike, so the decoder cannot tell these apart here.
int getData(unsigned char* buffer, int count, PlatformWord user) {
    auto* context = reinterpret_cast<ProductionContext*>(user);
    if (buffer == nullptr || count <= 0) {
        return 0;
    }
    for (;;) {
        const std::size_t got =
            std::fread(buffer, 1, static_cast<std::size_t>(count), context->file);
        if (got > 0) {
            return static_cast<int>(got);
        }
        if (std::feof(context->file) || std::ferror(context->file)) {
            return 0;
        }
    }
}

// Stores the size from reports of finished work; reports with complete 0 are ignored. A final
// report of 4 x 3 leaves 4 and 3 in the image's size, from which finish later builds the
// rectangle.
void progress(const ImageRender* render, int complete, PlatformWord user) {
    if (complete == 0 || render == nullptr) {
        return;
    }
    auto* context = reinterpret_cast<ProductionContext*>(user);
    geometrySetScalar(&context->image->size.header, 0, render->width);
    geometrySetScalar(&context->image->size.header, 1, render->height);
}

// Asks the open handle rather than the path, so the answer belongs to the file being read. Pipes,
// devices and failed queries give 0, the same value as an empty file.
std::uint64_t fileSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

// Gives each record its kind and coordinate type. It must run before decoding, because progress
// writes into the size record while the decoder works.
void initialise(Image* image) {
    geometryInitObject(&image->size.header, geometryKindSize, geometryTypeMap);
    geometryInitObject(&image->pictureRectangle.header, geometryKindRectangle, geometryTypeWorld);
    geometryInitObject(&image->scaleFactor.header, geometryKindSize, geometryTypeFactor);
}

// The pixel rectangle, built as map pixels and converted into the world type unchanged.
bool finish(Image* image) {
    const std::int64_t width = geometryGetScalar(&image->size.header, 0);
    const std::int64_t height = geometryGetScalar(&image->size.header, 1);
    // An empty side would put the last pixel at -1, so such an image is refused.
    if (width <= 0 || height <= 0) {
        return false;
    }
    geometrySetScalar(&image->scaleFactor.header, 0, 1);
    geometrySetScalar(&image->scaleFactor.header, 1, 1);
    GeometryRecord pixels{};
    geometryInitObject(&pixels.header, geometryKindRectangle, geometryTypeMap);
    geometrySetScalar(&pixels.header, 0, 0);
    geometrySetScalar(&pixels.header, 1, 0);
    // The corners are inclusive: a 4 x 3 picture gives 0, 0, 3, 2.
    geometrySetScalar(&pixels.header, 2, width - 1);
    geometrySetScalar(&pixels.header, 3, height - 1);
    return geometryConvert(&image->pictureRectangle.header, &pixels.header) == 1;
}

// Statuses not listed fall back to unreadable, and a general decoder failure is reported as lack
// of memory.
int causeOf(int status) {
    switch (status) {
    case imageDecodeOk: return imageFailureNone;
    case imageDecodeUndecodable: return imageFailureNotAPicture;
    case imageDecodeDamaged: return imageFailureDamaged;
    case imageDecodeTooLarge: return imageFailureTooLarge;
    case imageDecodeFailed: return imageFailureNoMemory;
    default: return imageFailureUnreadable;
    }
}

// An open picture file and the request that reads it through the decoder module.
class FileRequest {
public:
    // If the file does not open, the request stays zeroed, so callers check opened() before using
    // it.
    FileRequest(const char* path, Image* image) : context_{image, std::fopen(path, "rb")} {
        if (context_.file == nullptr) return;
        // The decoder asks for 4096 bytes at a time; the file is read in larger steps below that.
        std::setvbuf(context_.file, nullptr, _IOFBF, fileBufferSize);
        request.size = sizeof request;
        request.buffer = buffer_;
        request.bufferSize = readBufferSize;
        request.render = nullptr;
        request.bitsPerPixel = 32;
        request.scalePercent = 100;
        request.maxWidth = maximumSide;
        request.maxHeight = maximumSide;
        request.getData = getData;
        // progress writes to the image without checking it, so it is installed only when there is
        // one.
        request.progress = image != nullptr ? progress : nullptr;
        request.user = reinterpret_cast<PlatformWord>(&context_);
        request.transparentColour = imageNoTransparentColour;
        request.dataSize = fileSize(context_.file);
    }
    ~FileRequest() {
        if (context_.file != nullptr) std::fclose(context_.file);
    }
    // The request holds pointers to this object's own buffer and context; a copy would still point
    // into the original and would close the file twice.
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;
    bool opened() const { return context_.file != nullptr; }

    ImageDecodeRequest request{};

private:
    ProductionContext context_;
    unsigned char buffer_[readBufferSize];
};

} // namespace

KALMO_API Image* produceImage(PlatformWindow* window, const char* path) {
    return produceImageReporting(window, path, nullptr);
}

// The caller owns the returned image and gives it back through releaseImage. A null failure
// pointer is allowed.
KALMO_API Image* produceImageReporting(PlatformWindow* window, const char* path,
                                       ImageFailure* failure) {
    ImageFailure ignored{};
    ImageFailure& why = failure != nullptr ? *failure : ignored;
    // Set before the first exit, so a null path, a file that does not open and a missing module
    // all report unreadable with size 0 x 0.
    why = ImageFailure{imageFailureUnreadable, 0, 0};
    if (path == nullptr) {
        return nullptr;
    }
    auto* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
    if (image == nullptr) {
        why.cause = imageFailureNoMemory;
        return nullptr;
    }
    initialise(image);
    FileRequest file(path, image);
    if (!file.opened()) {
        std::free(image);
        return nullptr;
    }
    const kalmo_image::DecoderModule* decoder = kalmo_image::decoderModule();
    if (decoder == nullptr) {
        std::free(image);
        return nullptr;
    }
    // Without a window the bitmap is made for the screen, whose format is the same.
    PlatformDc* dc = window != nullptr ? decoder->getDc(window) : nullptr;

    ImageDecodeRequest& request = file.request;
    request.bitmap = &image->bitmap;
    // Replaces the default of 32 with the depth of the target device; dc may be null here.
    request.bitsPerPixel = decoder->deviceCaps(dc, capBitsPerPixel);
    request.dc = dc;

    const int status = decoder->decompress(&request);
    // Released before the status is examined, so success and failure both give the context back.
    if (dc != nullptr) {
        decoder->releaseDc(window, dc);
    }
    why = ImageFailure{causeOf(status), request.pictureWidth, request.pictureHeight};
    if (status != imageDecodeOk || image->bitmap == nullptr || !finish(image)) {
        // Decoding reported success but left no bitmap or no usable size, so the cause would
        // otherwise read as no failure.
        if (why.cause == imageFailureNone) why.cause = imageFailureDamaged;
        if (image->bitmap != nullptr) {
            decoder->deleteBitmap(image->bitmap);
        }
        std::free(image);
        return nullptr;
    }
    return image;
}

// Reads only the picture's size: the returned image has no bitmap, yet is released like any other.
// Null covers unreadable files, a module without the inspect entry and pictures over the limit.
KALMO_API Image* inspectImage(const char* path, int maxSide, int maxJpegSide) {
    if (path == nullptr) return nullptr;
    if (std::FILE* file = std::fopen(path, "rb")) {
        unsigned char start[3] = {};
        const bool jpeg = std::fread(start, 1, 3, file) == 3 && start[0] == 0xFF &&
                          start[1] == 0xD8 && start[2] == 0xFF;
        std::fclose(file);
        // JPEG files, known by their first three bytes, get the larger of the two limits. With
        // 2000 and 8000 a JPEG may reach 8000 and other formats 2000; a smaller JPEG limit changes
        // nothing.
        if (jpeg) maxSide = maxJpegSide > maxSide ? maxJpegSide : maxSide;
    }
    const kalmo_image::DecoderModule* decoder = kalmo_image::decoderModule();
    if (decoder == nullptr || decoder->inspect == nullptr) return nullptr;
    FileRequest file(path, nullptr);
    if (!file.opened()) return nullptr;
    ImageRender render{};
    if (decoder->inspect(&file.request, &render) != imageDecodeOk || render.width > maxSide ||
        render.height > maxSide) {
        return nullptr;
    }
    auto* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
    if (image == nullptr) return nullptr;
    initialise(image);
    // No progress callback runs for this request, so the size is stored by hand before finish
    // reads it.
    geometrySetScalar(&image->size.header, 0, render.width);
    geometrySetScalar(&image->size.header, 1, render.height);
    if (!finish(image)) {
        std::free(image);
        return nullptr;
    }
    return image;
}

// Returns a bare bitmap that the caller owns, scaled to 1, 1/2, 1/4 or 1/8.
KALMO_API PlatformBitmap* produceReducedBitmap(const char* path, int denominator, int maxSide,
                                               int* status) {
    int ignored = 0;
    int& result = status != nullptr ? *status : ignored;
    // Stays in place for bad arguments and a missing module as well as for a file that does not
    // open.
    result = imageReducedNoFile;
    // An eighth is 12.5 percent, passed as the whole number 12. Other denominators, such as 3,
    // give 0 and are refused below.
    const int percent = denominator == 1   ? 100
                        : denominator == 2 ? 50
                        : denominator == 4 ? 25
                        : denominator == 8 ? 12
                                           : 0;
    if (path == nullptr || percent == 0 || maxSide <= 0) return nullptr;
    const kalmo_image::DecoderModule* decoder = kalmo_image::decoderModule();
    if (decoder == nullptr) return nullptr;
    FileRequest file(path, nullptr);
    if (!file.opened()) return nullptr;
    PlatformBitmap* bitmap = nullptr;
    file.request.bitmap = &bitmap;
    file.request.scalePercent = percent;
    file.request.maxWidth = maxSide;
    file.request.maxHeight = maxSide;
    const int decoded = decoder->decompress(&file.request);
    if (decoded == imageDecodeOk && bitmap != nullptr) {
        result = imageReducedOk;
        return bitmap;
    }
    // A failed decode may still have left a bitmap behind, which nobody else would delete.
    if (bitmap != nullptr) decoder->deleteBitmap(bitmap);
    // Every other status, an undecodable file included, is reported as damaged.
    result = decoded == imageDecodeFailed     ? imageReducedNoMemory
             : decoded == imageDecodeTooLarge ? imageReducedTooLarge
                                              : imageReducedDamaged;
    return nullptr;
}

// Accepts null. The bitmap goes first, through the module that made it, since the record holds the
// only pointer used to reach it.
KALMO_API void releaseImage(Image* image) {
    if (image == nullptr) {
        return;
    }
    // An image exists only once the module has been loaded, so its entries are at hand.
    if (image->bitmap != nullptr) {
        if (const kalmo_image::DecoderModule* decoder = kalmo_image::decoderModule()) {
            decoder->deleteBitmap(image->bitmap);
        }
    }
    std::free(image);
}
