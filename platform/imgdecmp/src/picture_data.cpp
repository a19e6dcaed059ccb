// Reading a picture's bytes through the request's get-data callback, and telling its format.
#include <algorithm>
#include <cstring>

#include "decoders.h"

namespace imgdecmp {

PictureFormat sniffFormat(const unsigned char* data, std::size_t size) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return PictureFormat::jpeg;
    }
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0) {
        return PictureFormat::png;
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return PictureFormat::gif;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return PictureFormat::bmp;
    }
    if (gdalFormat(data, size)) {
        return PictureFormat::gdal;
    }
    return PictureFormat::unknown;
}

bool readAll(const ImageDecodeRequest& request, std::size_t limit, PictureData& data) {
    data.clear();
    // Knowing the length spares the copies of a growing buffer, which cost as much as a
    // tenth of a large JPEG's decoding.
    if (request.dataSize > 0) {
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(request.dataSize, limit)));
    }
    for (;;) {
        const int got = request.getData(request.buffer, request.bufferSize, request.user);
        if (got <= 0) {
            return true;
        }
        const std::size_t count = got > request.bufferSize ? request.bufferSize : got;
        if (data.size() + count > limit) {
            return false;
        }
        data.insert(data.end(), request.buffer, request.buffer + count);
        // Nothing else in the data is worth reading once its first bytes name no format.
        if (data.size() >= 8 && data.size() - count < 8 &&
            sniffFormat(data.data(), data.size()) == PictureFormat::unknown) {
            return true;
        }
    }
}

} // namespace imgdecmp
