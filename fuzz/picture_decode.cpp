// Arbitrary bytes as a picture file, read through the decoder's get-data callback in chunks
// whose sizes the input's first byte chooses: first its header alone, then the whole picture
// at the scale the same byte chooses.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imgdecmp/decompress.h"
#include "platform/draw.h"
#include "sanitizer_options.h"

namespace {

struct Feed {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    int chunk;
};

int getData(unsigned char* buffer, int count, PlatformWord user) {
    auto* feed = reinterpret_cast<Feed*>(user);
    std::size_t wanted = static_cast<std::size_t>(count < feed->chunk ? count : feed->chunk);
    if (wanted > feed->size - feed->at) {
        wanted = feed->size - feed->at;
    }
    std::memcpy(buffer, feed->data + feed->at, wanted);
    feed->at += wanted;
    return static_cast<int>(wanted);
}

void progress(const ImageRender* render, int complete, PlatformWord) {
    if (complete != 0 && (render->width <= 0 || render->height <= 0)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Feed feed{data + 1, size - 1, 0, 1 + data[0] * 16};
    unsigned char buffer[4096];
    PlatformBitmap* bitmap = nullptr;
    ImageDecodeRequest request{};
    request.size = sizeof request;
    request.buffer = buffer;
    request.bufferSize = sizeof buffer;
    request.bitmap = &bitmap;
    request.bitsPerPixel = 32;
    static const int scales[] = {100, 50, 25, 12};
    request.scalePercent = scales[data[0] & 3];
    // Small limits keep a lying header from costing the fuzzer its memory.
    request.maxWidth = 2048;
    request.maxHeight = 2048;
    request.getData = getData;
    request.progress = progress;
    request.user = reinterpret_cast<PlatformWord>(&feed);
    request.transparentColour = imageNoTransparentColour;
    ImageRender header{};
    if (InspectImageIndirect(&request, &header) == imageDecodeOk &&
        (header.width <= 0 || header.height <= 0)) {
        __builtin_trap();
    }
    feed.at = 0;
    const int status = DecompressImageIndirect(&request);
    if ((status == imageDecodeOk) != (bitmap != nullptr)) {
        __builtin_trap();
    }
    PlatformSize shape{};
    if (bitmap != nullptr &&
        (bitmapGetSize(bitmap, &shape) != 1 || shape.width > 2048 || shape.height > 2048)) {
        __builtin_trap();
    }
    bitmapDelete(bitmap);
    return 0;
}
