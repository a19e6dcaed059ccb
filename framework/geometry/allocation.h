// Every allocation of the geometry area goes through the containers' allocation hook, so that
// one failing heap in a test reaches the geometry and the lists it keeps alike.
#pragma once

#include <cstddef>

#include "../util/containers/allocation.h"

namespace kalmo::geometry {

using kalmo::containers::allocate;

// allocate() followed by clearing the block.
void* allocateZeroed(std::size_t size);

} // namespace kalmo::geometry
