// The image decoder module (imgdecmp.so in the program directory), loaded by name at run time.
// Its one entry, "DecompressImageIndirect", decodes a picture that it reads through a
// get-data callback into a new platform bitmap.
#pragma once

#include <cstdint>

#include "platform/types.h"

// File name and entry name that callers look up.
inline constexpr const char* imageDecoderModuleName = "imgdecmp.so";
inline constexpr const char* imageDecoderEntryName = "DecompressImageIndirect";

// What the decoder knows of the picture it rendered; handed to the progress callback.
struct ImageRender {
    int width;
    int height;
};

// Fills up to count bytes of buffer with the picture's next bytes; how many, 0 at the end of
// the data or on a read error.
using ImageGetData = int (*)(unsigned char* buffer, int count, PlatformWord user);
// complete is non-zero once the bitmap is finished; render then describes it.
using ImageProgress = void (*)(const ImageRender* render, int complete, PlatformWord user);

inline constexpr std::uint32_t imageNoTransparentColour = 0xFFFFFFFFu;

struct ImageDecodeRequest {
    std::uint32_t size;    // sizeof(ImageDecodeRequest)
    unsigned char* buffer; // the read buffer the get-data callback fills
    int bufferSize;
    PlatformBitmap** bitmap; // receives the new bitmap; stays null on failure
    ImageRender** render;    // null: no render object wanted
    int bitsPerPixel;        // the device context's depth; only 32 is produced
    PlatformDc* dc;          // the context the bitmap is made for; null: the screen
    int scalePercent;        // 100 (full size), or 50, 25 and 12 for 1/2, 1/4 and 1/8 a side
    int maxWidth;            // of the bitmap made, after any reduction
    int maxHeight;
    ImageGetData getData;
    ImageProgress progress;          // may be null
    PlatformWord user;               // passed to both callbacks
    std::uint32_t transparentColour; // imageNoTransparentColour: the picture's own
    std::uint64_t dataSize;          // the data's length when the caller knows it, else 0
    // Written by the decoder: the picture's size as far as it learnt it, also for one it
    // refused as larger than maxWidth x maxHeight; 0 when unknown.
    int pictureWidth;
    int pictureHeight;
};

enum ImageDecodeStatus : int {
    imageDecodeOk = 0,
    imageDecodeFailed = -1,      // no memory for the bitmap
    imageDecodeUndecodable = -2, // not a picture of a format the decoder reads
    imageDecodeDamaged = -3,     // a known format whose data is broken or cut short
    imageDecodeInvalid = -5,     // an incomplete request, or depth or scale out of reach
    imageDecodeTooLarge = -6,    // wider or higher than the request's maxWidth x maxHeight
};

using ImageDecodeEntry = int (*)(ImageDecodeRequest* request);

// The second entry, "InspectImageIndirect", reads only as much of the picture as its header
// takes and tells its full size into *render without decoding a pixel. imageDecodeOk, or
// imageDecodeUndecodable for an unknown format or a header that is broken or cut short;
// imageDecodeInvalid when the request lacks its buffer or callback. The request's bitmap,
// scale and limits are not used.
inline constexpr const char* imageInspectEntryName = "InspectImageIndirect";
using ImageInspectEntry = int (*)(ImageDecodeRequest* request, ImageRender* render);

// The side of a picture decoded at the request's scale: ceil(side / denominator), as the
// JPEG decoder's scaling gives it; 0 for a scale that is not offered.
inline int imageReducedSide(int side, int scalePercent) {
    const int denominator = scalePercent == 100  ? 1
                            : scalePercent == 50 ? 2
                            : scalePercent == 25 ? 4
                            : scalePercent == 12 ? 8
                                                 : 0;
    return denominator == 0 ? 0 : (side + denominator - 1) / denominator;
}

extern "C" __attribute__((visibility("default"))) int DecompressImageIndirect(
    ImageDecodeRequest* request);
extern "C" __attribute__((visibility("default"))) int InspectImageIndirect(
    ImageDecodeRequest* request, ImageRender* render);
