// A stand-in decoder module that records what Kalmo asks of it. The picture "file" it reads
// is a text: "size W H" (a bitmap of that size), "nosize" (a bitmap but no size report) or
// anything else (refused).
#pragma once

#include <cstdint>

struct FakeDecoderLog {
    int calls;
    // The last request as it arrived.
    std::uint32_t requestSize;
    int bufferSize;
    int bitsPerPixel;
    int scalePercent;
    int maxWidth;
    int maxHeight;
    std::uint32_t transparentColour;
    int renderRequested;
    void* dc;
    int largestRead;
    // Device contexts and bitmaps handed out and given back.
    int contextsTaken;
    int contextsReleased;
    int bitmapsMade;
    int bitmapsDeleted;
    void* lastBitmapMade;
    void* lastBitmapDeleted;
};

using FakeDecoderLogEntry = FakeDecoderLog* (*)();
