// Every allocation of the geometry area goes through here, so that tests can make the heap
// run out at a chosen moment and check that nothing is lost or leaked.
#pragma once

#include <cstddef>

namespace kalmo::geometry {

using Allocator = void* (*)(std::size_t size);

// std::malloc unless a test installed another.
void* allocate(std::size_t size);
// allocate() followed by clearing the block.
void* allocateZeroed(std::size_t size);

// Installs an allocator (null restores std::malloc) and gives the previous one.
Allocator setAllocator(Allocator allocator);

} // namespace kalmo::geometry
