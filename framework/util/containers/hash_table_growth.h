// The slot counts a hash table passes through as it grows.
#pragma once

namespace kalmo::containers {

// The largest prime not above twice the count: 19, 37, 73, 139, 277, 547, 1093, ...
int grownSlotCount(int count);

} // namespace kalmo::containers
