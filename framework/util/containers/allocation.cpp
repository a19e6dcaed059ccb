// The containers' allocator, which tests replace to make the heap run out.
#include "allocation.h"

#include <atomic>
#include <cstdlib>

namespace kalmo::containers {
namespace {

void* standardAllocate(std::size_t size) { return std::malloc(size); }

std::atomic<Allocator> currentAllocator{standardAllocate};

} // namespace

void* allocate(std::size_t size) { return currentAllocator.load(std::memory_order_relaxed)(size); }

Allocator setAllocator(Allocator allocator) {
    return currentAllocator.exchange(allocator ? allocator : standardAllocate);
}

} // namespace kalmo::containers
