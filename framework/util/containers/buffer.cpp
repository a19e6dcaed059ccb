// Buffers: growable byte blocks that text is appended to, then handed over.
#include "kalmo/containers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "allocation.h"

using kalmo::containers::allocate;

namespace {

// Text is appended a few bytes at a time; growing by at least this much keeps the number
// of copies low without holding much slack.
constexpr int minimumGrowth = 64;

} // namespace

KALMO_API Buffer* bufferGenerate(void) {
    auto* buffer = static_cast<Buffer*>(allocate(sizeof(Buffer)));
    if (buffer) *buffer = Buffer{0, 0, nullptr};
    return buffer;
}

KALMO_API void bufferDelete(Buffer* buffer) {
    std::free(buffer->data);
    std::free(buffer);
}

KALMO_API char* bufferAppend(Buffer* buffer, const void* source, int count) {
    constexpr int most = std::numeric_limits<std::int32_t>::max();
    if (count < 0 || count > most - buffer->length) return nullptr;
    int needed = buffer->length + count;
    if (needed > buffer->capacity) {
        int capacity =
            buffer->length > most - minimumGrowth ? most : buffer->length + minimumGrowth;
        if (needed > capacity) capacity = needed;
        auto* data = static_cast<char*>(allocate(static_cast<std::size_t>(capacity)));
        if (!data) return nullptr;
        if (buffer->length > 0)
            std::memcpy(data, buffer->data, static_cast<std::size_t>(buffer->length));
        // The old block goes only after the copy: the source may be a part of it.
        if (count > 0) std::memcpy(data + buffer->length, source, static_cast<std::size_t>(count));
        std::free(buffer->data);
        buffer->data = data;
        buffer->capacity = capacity;
    } else if (count > 0) {
        std::memmove(buffer->data + buffer->length, source, static_cast<std::size_t>(count));
    }
    char* at = buffer->data ? buffer->data + buffer->length : nullptr;
    buffer->length = needed;
    return at;
}

KALMO_API char* bufferUnlink(Buffer* buffer, int* length) {
    char* data = buffer->data;
    *length = buffer->length;
    *buffer = Buffer{0, 0, nullptr};
    return data;
}
