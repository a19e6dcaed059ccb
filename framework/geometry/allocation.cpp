// Cleared blocks from the containers' allocation hook.
#include "allocation.h"

#include <cstring>

namespace kalmo::geometry {

void* allocateZeroed(std::size_t size) {
    void* block = allocate(size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

} // namespace kalmo::geometry
