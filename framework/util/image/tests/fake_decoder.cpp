// The stand-in decoder module; it exports the entry and the platform calls Kalmo looks up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_decoder.h"
#include "imgdecmp/decompress.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeDecoderLog log{};
int contextToken;

// Bitmaps are plain blocks here; the fake never calls its own exports, which the platform
// layer in the test program would interpose.
PlatformBitmap* makeBitmap() {
    void* block = std::malloc(16);
    ++log.bitmapsMade;
    log.lastBitmapMade = block;
    return static_cast<PlatformBitmap*>(block);
}

} // namespace

FAKE_EXPORT FakeDecoderLog* fakeDecoderLog() { return &log; }

FAKE_EXPORT PlatformDc* windowGetDc(PlatformWindow* window) {
    if (window == nullptr) {
        return nullptr;
    }
    ++log.contextsTaken;
    return reinterpret_cast<PlatformDc*>(&contextToken);
}

FAKE_EXPORT int windowReleaseDc(PlatformWindow*, PlatformDc* dc) {
    if (dc != reinterpret_cast<PlatformDc*>(&contextToken)) {
        return 0;
    }
    ++log.contextsReleased;
    return 1;
}

FAKE_EXPORT int dcGetDeviceCaps(PlatformDc*, int cap) { return cap == 12 ? 32 : 0; }

FAKE_EXPORT void bitmapDelete(PlatformBitmap* bitmap) {
    if (bitmap == nullptr) {
        return;
    }
    ++log.bitmapsDeleted;
    log.lastBitmapDeleted = bitmap;
    std::free(bitmap);
}

FAKE_EXPORT int DecompressImageIndirect(ImageDecodeRequest* request) {
    ++log.calls;
    log.requestSize = request->size;
    log.bufferSize = request->bufferSize;
    log.bitsPerPixel = request->bitsPerPixel;
    log.scalePercent = request->scalePercent;
    log.maxWidth = request->maxWidth;
    log.maxHeight = request->maxHeight;
    log.transparentColour = request->transparentColour;
    log.renderRequested = request->render != nullptr;
    log.dc = request->dc;
    std::string text;
    for (;;) {
        // Ask for more than the buffer holds: the callback must not write past it anyway.
        const int got = request->getData(request->buffer, request->bufferSize, request->user);
        if (got <= 0) {
            break;
        }
        if (got > log.largestRead) {
            log.largestRead = got;
        }
        text.append(reinterpret_cast<const char*>(request->buffer), static_cast<std::size_t>(got));
    }
    int width = 0;
    int height = 0;
    if (std::sscanf(text.c_str(), "size %d %d", &width, &height) == 2) {
        *request->bitmap = makeBitmap();
        const ImageRender render{width, height};
        request->progress(&render, 1, request->user);
        // A report of unfinished work must change nothing.
        const ImageRender partial{width + 7, height + 7};
        request->progress(&partial, 0, request->user);
        return imageDecodeOk;
    }
    if (text.rfind("nosize", 0) == 0) {
        *request->bitmap = makeBitmap();
        return imageDecodeOk;
    }
    return imageDecodeUndecodable;
}
