// Turning a picture file into an image record through the decoder module.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "decoder_module.h"
#include "kalmo/image.h"

namespace {

constexpr int readBufferSize = 4096;
constexpr int maximumSide = 10000;
constexpr std::size_t fileBufferSize = std::size_t{1} << 16;

struct ProductionContext {
    Image* image;
    std::FILE* file;
};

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

void progress(const ImageRender* render, int complete, PlatformWord user) {
    if (complete == 0 || render == nullptr) {
        return;
    }
    auto* context = reinterpret_cast<ProductionContext*>(user);
    geometrySetScalar(&context->image->size.header, 0, render->width);
    geometrySetScalar(&context->image->size.header, 1, render->height);
}

std::uint64_t fileSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

void initialise(Image* image) {
    geometryInitObject(&image->size.header, geometryKindSize, geometryTypeMap);
    geometryInitObject(&image->pictureRectangle.header, geometryKindRectangle, geometryTypeWorld);
    geometryInitObject(&image->scaleFactor.header, geometryKindSize, geometryTypeFactor);
}

// The pixel rectangle, built as map pixels and converted into the world type unchanged.
bool finish(Image* image) {
    const std::int64_t width = geometryGetScalar(&image->size.header, 0);
    const std::int64_t height = geometryGetScalar(&image->size.header, 1);
    if (width <= 0 || height <= 0) {
        return false;
    }
    geometrySetScalar(&image->scaleFactor.header, 0, 1);
    geometrySetScalar(&image->scaleFactor.header, 1, 1);
    GeometryRecord pixels{};
    geometryInitObject(&pixels.header, geometryKindRectangle, geometryTypeMap);
    geometrySetScalar(&pixels.header, 0, 0);
    geometrySetScalar(&pixels.header, 1, 0);
    geometrySetScalar(&pixels.header, 2, width - 1);
    geometrySetScalar(&pixels.header, 3, height - 1);
    return geometryConvert(&image->pictureRectangle.header, &pixels.header) == 1;
}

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

} // namespace

KALMO_API Image* produceImage(PlatformWindow* window, const char* path) {
    return produceImageReporting(window, path, nullptr);
}

KALMO_API Image* produceImageReporting(PlatformWindow* window, const char* path,
                                       ImageFailure* failure) {
    ImageFailure ignored{};
    ImageFailure& why = failure != nullptr ? *failure : ignored;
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
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::free(image);
        return nullptr;
    }
    // The decoder asks for 4096 bytes at a time; the file is read in larger steps below that.
    std::setvbuf(file, nullptr, _IOFBF, fileBufferSize);
    const kalmo_image::DecoderModule* decoder = kalmo_image::decoderModule();
    if (decoder == nullptr) {
        std::fclose(file);
        std::free(image);
        return nullptr;
    }
    // Without a window the bitmap is made for the screen, whose format is the same.
    PlatformDc* dc = window != nullptr ? decoder->getDc(window) : nullptr;

    ProductionContext context{image, file};
    unsigned char buffer[readBufferSize];
    ImageDecodeRequest request{};
    request.size = sizeof request;
    request.buffer = buffer;
    request.bufferSize = readBufferSize;
    request.bitmap = &image->bitmap;
    request.render = nullptr;
    request.bitsPerPixel = decoder->deviceCaps(dc, capBitsPerPixel);
    request.dc = dc;
    request.scalePercent = 100;
    request.maxWidth = maximumSide;
    request.maxHeight = maximumSide;
    request.getData = getData;
    request.progress = progress;
    request.user = reinterpret_cast<PlatformWord>(&context);
    request.transparentColour = imageNoTransparentColour;
    request.dataSize = fileSize(file);

    const int status = decoder->decompress(&request);
    if (dc != nullptr) {
        decoder->releaseDc(window, dc);
    }
    std::fclose(file);
    why = ImageFailure{causeOf(status), request.pictureWidth, request.pictureHeight};
    if (status != imageDecodeOk || image->bitmap == nullptr || !finish(image)) {
        if (why.cause == imageFailureNone) why.cause = imageFailureDamaged;
        if (image->bitmap != nullptr) {
            decoder->deleteBitmap(image->bitmap);
        }
        std::free(image);
        return nullptr;
    }
    return image;
}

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
