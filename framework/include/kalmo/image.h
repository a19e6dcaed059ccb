// Pictures decoded into bitmaps: a map's picture file becomes a platform bitmap at the
// display's depth and full size, with the picture's size and pixel rectangle.
#pragma once

#include "kalmo/base.h"
#include "kalmo/geometry.h"

// Platform handles, as the platform layer declares them; Kalmo only passes them on.
struct PlatformBitmap;
struct PlatformWindow;

// Allocated by produceImage, released by releaseImage; fields in this order.
struct Image {
    PlatformBitmap* bitmap;          // 32 bits per pixel, owned by the record
    GeometryPointRecord size;        // kind size, type map: width, height in pixels
    GeometryRecord pictureRectangle; // kind rectangle, type world: (0, 0)-(width - 1, height - 1)
    GeometryPointRecord scaleFactor; // kind size, type factor: (1, 1)
};

// Decodes the JPEG, BMP, GIF or PNG file at path (a UTF-8 file name) for the display of window
// (null: the whole screen). A new image, or null on any failure: memory exhausted, a file that
// cannot be opened, the decoder module or its entry missing (the next call tries again), or a
// picture the decoder refuses (unknown format, broken or cut data, wider or higher than 10000
// pixels).
KALMO_API Image* produceImage(PlatformWindow* window, const char* path);

// Why produceImageReporting gave no image.
enum ImageFailureCause : int {
    imageFailureNone = 0,
    imageFailureNotAPicture = 1, // no format the decoder reads
    imageFailureDamaged = 2,     // a known format, broken or cut short
    imageFailureTooLarge = 3,    // wider or higher than 10000 pixels: width, height say how
    imageFailureNoMemory = 4,
    imageFailureUnreadable = 5, // the file could not be opened, or no decoder module
};

struct ImageFailure {
    int cause; // ImageFailureCause
    int width; // the picture's size where the decoder learnt it, else 0
    int height;
};

// produceImage, and on failure the cause in *failure (when not null).
KALMO_API Image* produceImageReporting(PlatformWindow* window, const char* path,
                                       ImageFailure* failure);

// Reads only the header of the picture file at path: a new image with the picture's size and
// pixel rectangle but no bitmap yet, for a caller that decodes it later. Null when the file
// cannot be opened, names no known format, has a broken or cut header, or is wider or higher
// than maxSide pixels; a JPEG, which decodes reduced as cheaply as it reads, may be up to
// maxJpegSide.
KALMO_API Image* inspectImage(const char* path, int maxSide, int maxJpegSide);

// What produceReducedBitmap found.
enum ImageReducedStatus : int {
    imageReducedOk = 0,
    imageReducedNoFile = 1,   // the file could not be opened, or the decoder module is missing
    imageReducedDamaged = 2,  // the data is broken, cut or of no known format
    imageReducedTooLarge = 3, // the bitmap would be wider or higher than maxSide
    imageReducedNoMemory = 4,
};

// Decodes the picture at path at 1/denominator of its size a side (1, 2, 4 or 8; sides
// rounded up) into a new 32-bit bitmap for the screen, released with the platform's
// bitmapDelete. Null on any failure, with the reason in *status.
KALMO_API PlatformBitmap* produceReducedBitmap(const char* path, int denominator, int maxSide,
                                               int* status);

// Deletes the bitmap and releases the record. A null image is ignored.
KALMO_API void releaseImage(Image* image);
