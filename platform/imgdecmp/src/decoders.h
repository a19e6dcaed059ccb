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

enum class PictureFormat { unknown, jpeg, png, gif, bmp };

// The format named by a picture's first bytes.
PictureFormat sniffFormat(const unsigned char* data, std::size_t size);

// Where the bitmap goes and how large it may be.
struct BitmapTarget {
    PlatformDc* dc;
    int maxWidth;
    int maxHeight;
    // Receives the picture's size once a decoder knows it; may be null.
    PlatformSize* pictureSize = nullptr;
};

// Notes the size in the target and answers whether it is within the target's bounds.
inline bool notePictureSize(const BitmapTarget& target, int width, int height) {
    if (target.pictureSize != nullptr) *target.pictureSize = PlatformSize{width, height};
    return width <= target.maxWidth && height <= target.maxHeight;
}

// A decoder gives an ImageDecodeStatus and, on success, a new bitmap of the picture's size.
int decodeJpeg(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap);
int decodeWithQt(const PictureData& data, PictureFormat format, const BitmapTarget& target,
                 PlatformBitmap** bitmap);

// True when the JPEG data runs from its start marker through an end-of-image marker, so a
// cut file is told apart from a whole one whatever the decoder would make of it.
bool jpegDataComplete(const unsigned char* data, std::size_t size);
// The same for an uncompressed BMP's rows and for a GIF's first frame.
bool bmpDataComplete(const unsigned char* data, std::size_t size);
bool gifDataComplete(const unsigned char* data, std::size_t size);

// Reads everything the request's get-data callback gives, through the request's buffer.
// False when the data exceeds limit bytes.
bool readAll(const ImageDecodeRequest& request, std::size_t limit, PictureData& data);

// Decodes bytes already in memory, as the entry does with what it reads.
int decodeData(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap);

} // namespace imgdecmp
