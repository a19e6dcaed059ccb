// What the module's decoders share; never seen outside the module and its tests.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

#include "imgdecmp/decompress.h"

namespace imgdecmp {

// Memory for a picture's file data, mapped on its own so that it goes back to the system as
// soon as the picture is decoded instead of staying in the heap beside the bitmap.
template <typename T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(std::size_t count) {
        void* block = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t count) { munmap(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const MappedAllocator<U>&) const {
        return true;
    }
};

using PictureData = std::vector<unsigned char, MappedAllocator<unsigned char>>;

enum class PictureFormat { unknown, jpeg, png, gif, bmp, gdal };

// The format named by a picture's first bytes.
PictureFormat sniffFormat(const unsigned char* data, std::size_t size);

// Where the bitmap goes, how large it may be and at what scale (see imageReducedSide).
struct BitmapTarget {
    PlatformDc* dc;
    int maxWidth;
    int maxHeight;
    int scalePercent = 100;
    // Receives the picture's size once a decoder knows it; may be null.
    PlatformSize* pictureSize = nullptr;
};

// Notes the picture's size in the target and answers whether the bitmap made of it at the
// target's scale (width x height given as made) is within the target's bounds.
inline bool notePictureSize(const BitmapTarget& target, int width, int height, int madeWidth,
                            int madeHeight) {
    if (target.pictureSize != nullptr) *target.pictureSize = PlatformSize{width, height};
    return madeWidth <= target.maxWidth && madeHeight <= target.maxHeight;
}

// A decoder gives an ImageDecodeStatus and, on success, a new bitmap of the picture's size
// at the target's scale.
int decodeJpeg(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap);
int decodeWithQt(const PictureData& data, PictureFormat format, const BitmapTarget& target,
                 PlatformBitmap** bitmap);
// GeoTIFF and BSB/KAP charts (gdal_decoder.cpp): whether the first bytes are one, and the
// decoder.
bool gdalFormat(const unsigned char* data, std::size_t size);
int decodeWithGdal(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap);
// The picture's size from the whole file; false when GDAL cannot open it.
bool gdalHeaderSize(const PictureData& data, int* width, int* height);

// True when the JPEG data runs from its start marker through an end-of-image marker, so a
// cut file is told apart from a whole one whatever the decoder would make of it.
bool jpegDataComplete(const unsigned char* data, std::size_t size);
// The same for an uncompressed BMP's rows and for a GIF's first frame.
bool bmpDataComplete(const unsigned char* data, std::size_t size);
bool gifDataComplete(const unsigned char* data, std::size_t size);

// The size a JPEG's frame header announces. 1 when found, 0 when the data ends before it,
// -1 when the data is no JPEG or its header is broken.
int jpegHeaderSize(const unsigned char* data, std::size_t size, int* width, int* height);
// The same for the formats Qt reads, from the first bytes of their data.
int qtHeaderSize(const unsigned char* data, std::size_t size, PictureFormat format, int* width,
                 int* height);

// Reads everything the request's get-data callback gives, through the request's buffer.
// False when the data exceeds limit bytes.
bool readAll(const ImageDecodeRequest& request, std::size_t limit, PictureData& data);

// Decodes bytes already in memory, as the entry does with what it reads.
int decodeData(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap);

} // namespace imgdecmp
