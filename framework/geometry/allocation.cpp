// The geometry area's allocator, which tests replace to make the heap run out.
#include "allocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kalmo::geometry {
namespace {

void* standardAllocate(std::size_t size) { return std::malloc(size); }

std::atomic<Allocator> currentAllocator{standardAllocate};

} // namespace

void* allocate(std::size_t size) { return currentAllocator.load(std::memory_order_relaxed)(size); }

void* allocateZeroed(std::size_t size) {
    void* block = allocate(size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

Allocator setAllocator(Allocator allocator) {
    return currentAllocator.exchange(allocator ? allocator : standardAllocate);
}

} // namespace kalmo::geometry
