// A walk over a JPEG's marker segments that finds out whether the data reaches its end.
#include "decoders.h"

namespace imgdecmp {
namespace {

bool isRestartMarker(unsigned char code) { return code >= 0xD0 && code <= 0xD7; }

// Markers without a length field.
bool isStandalone(unsigned char code) { return code == 0x01 || isRestartMarker(code); }

} // namespace

bool jpegDataComplete(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    std::size_t at = 2;
    for (;;) {
        // Stray bytes before a marker are tolerated, as decoders do.
        while (at < size && data[at] != 0xFF) {
            ++at;
        }
        while (at < size && data[at] == 0xFF) {
            ++at;
        }
        if (at >= size) {
            return false;
        }
        const unsigned char code = data[at++];
        if (code == 0xD9) {
            return true;
        }
        if (code == 0x00 || isStandalone(code)) {
            continue;
        }
        if (size - at < 2) {
            return false;
        }
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2 || size - at < length) {
            return false;
        }
        at += length;
        if (code == 0xDA) {
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte) or a restart
            // marker inside it; anything else starts the next marker.
            while (at + 1 < size &&
                   !(data[at] == 0xFF && data[at + 1] != 0x00 && !isRestartMarker(data[at + 1]))) {
                ++at;
            }
            if (at + 1 >= size) {
                return false;
            }
        }
    }
}

} // namespace imgdecmp
