// Bitmaps for decoders to fill, and their memory made ready while a decoder writes into it.
// Every pixel is written by the decoder, so the bitmaps are made uncleared.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <system_error>

#include "platform/draw.h"
#include "decode_bitmap.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace imgdecmp {

PlatformBitmap* createDecodeBitmap(PlatformDc*, int width, int height) {
    return bitmapCreateUncleared(width, height);
}

MemoryPrefault::MemoryPrefault(void* memory, std::size_t size) {
    constexpr std::size_t worthIt = std::size_t{16} << 20;
    if (size < worthIt) {
        return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) {
        return;
    }
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const auto first = (reinterpret_cast<std::uintptr_t>(memory) + mask) & ~mask;
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) & ~mask;
    if (end <= first) {
        return;
    }
    try {
        // Chunk by chunk from the top, as the decoder writes; the kernel only maps pages and
        // never touches their contents, so the two do not race.
        worker = std::thread([first, end] {
            constexpr std::uintptr_t chunk = std::uintptr_t{4} << 20;
            for (std::uintptr_t at = first; at < end; at += chunk) {
                const std::size_t length = end - at < chunk ? end - at : chunk;
                if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) {
                    return; // an older kernel: the decoder takes the faults itself
                }
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: the decode is only slower.
    }
}

MemoryPrefault::~MemoryPrefault() {
    if (worker.joinable()) {
        worker.join();
    }
}

} // namespace imgdecmp
