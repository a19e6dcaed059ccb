// Whether a BMP or GIF holds all the data its headers announce. Qt's readers give what they
// could read of a cut file as if it were whole; a cut map must be refused instead.
#include <cstdint>
#include <cstdlib>

#include "decoders.h"

namespace imgdecmp {
namespace {

std::uint32_t little16(const unsigned char* at) { return at[0] | (std::uint32_t{at[1]} << 8); }

std::uint32_t little32(const unsigned char* at) { return little16(at) | (little16(at + 2) << 16); }

// Skips a chain of GIF data sub-blocks; the position after its terminator, or 0 when the
// data ends first.
std::size_t skipSubBlocks(const unsigned char* data, std::size_t size, std::size_t at) {
    while (at < size) {
        const std::size_t length = data[at];
        ++at;
        if (length == 0) {
            return at;
        }
        if (size - at < length) {
            return 0;
        }
        at += length;
    }
    return 0;
}

std::size_t colourTableBytes(unsigned char flags) {
    return (flags & 0x80) != 0 ? 3u * (2u << (flags & 0x07)) : 0;
}

} // namespace

bool bmpDataComplete(const unsigned char* data, std::size_t size) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const std::uint64_t pixelOffset = little32(data + 10);
    const std::uint32_t headerSize = little32(data + 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        width = little16(data + 18);
        height = little16(data + 20);
        bitsPerPixel = little16(data + 24);
    } else if (headerSize >= 40 && size >= 34) {
        width = static_cast<std::int32_t>(little32(data + 18));
        height = static_cast<std::int32_t>(little32(data + 22));
        bitsPerPixel = little16(data + 28);
        compression = little32(data + 30);
    } else {
        return false;
    }
    // Run-length and embedded pictures have no fixed size; their reader checks them.
    constexpr std::uint32_t plainRows = 0;
    constexpr std::uint32_t maskedRows = 3;
    constexpr std::uint32_t maskedRowsWithAlpha = 6;
    if (compression != plainRows && compression != maskedRows &&
        compression != maskedRowsWithAlpha) {
        return true;
    }
    if (width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 32) {
        return false;
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(height));
    return pixelOffset + rowBytes * rows <= size;
}

bool gifDataComplete(const unsigned char* data, std::size_t size) {
    if (size < 13) {
        return false;
    }
    std::size_t at = 13 + colourTableBytes(data[10]);
    while (at < size) {
        const unsigned char introducer = data[at++];
        if (introducer == 0x21) {
            if (at >= size) {
                return false;
            }
            at = skipSubBlocks(data, size, at + 1);
            if (at == 0) {
                return false;
            }
        } else if (introducer == 0x2C) {
            // The first frame is the picture shown; it must be there in full.
            if (size - at < 9) {
                return false;
            }
            at += 9 + colourTableBytes(data[at + 8]);
            if (at >= size) {
                return false;
            }
            return skipSubBlocks(data, size, at + 1) != 0;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace imgdecmp
