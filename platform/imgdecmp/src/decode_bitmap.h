// Bitmaps for the decoders and the prefaulting of their memory.
#pragma once

#include <cstddef>
#include <thread>

#include "platform/types.h"

namespace imgdecmp {

// A 32-bit bitmap whose pixels are left as they come: the decoder writes every one of them.
// Released with bitmapDelete; null when the memory is not there.
PlatformBitmap* createDecodeBitmap(PlatformDc* dc, int width, int height);

// While it lives, a helper thread maps the pages of a large block ahead of the decoder that
// fills it, so that the page faults are not taken one by one on the decoding thread.
class MemoryPrefault {
public:
    MemoryPrefault(void* memory, std::size_t size);
    ~MemoryPrefault();
    MemoryPrefault(const MemoryPrefault&) = delete;
    MemoryPrefault& operator=(const MemoryPrefault&) = delete;

private:
    std::thread worker;
};

} // namespace imgdecmp
