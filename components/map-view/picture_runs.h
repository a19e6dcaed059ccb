// Sampling a run of pixels from a picture along a straight line in 32.32 fixed point, and
// finding the part of a run that stays on the picture, exactly in the same integers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlo {

// A run's picture positions: position k is (u + k du, v + k dv), 32 fraction bits.
struct FixedRun {
    std::int64_t u = 0, v = 0;
    std::int64_t du = 0, dv = 0;
};

// The first and last k in 0 .. last whose position lies on a picture of width x height
// pixels (floor of each coordinate within it); false when none does. Every position from
// k = -1 to last + 1 must fit in 63 bits, as it does when the run's ends lie within 2^30
// pixels of the picture and its steps are short.
bool runOnPicture(const FixedRun& run, int last, int width, int height, int* first, int* final);

// out[k] = the picture pixel at position k for k < count, and the same into kept unless it is
// null; every position must lie on the picture. Gathers eight pixels at a time where the
// processor can.
void sampleRun(std::uint32_t* out, std::uint32_t* kept, int count, const FixedRun& run,
               const std::uint32_t* pixels, std::ptrdiff_t stride);

// Asks the processor to fetch the picture's memory under every every-th position of the run
// (cut to the picture), ahead of its sampling.
void prefetchRun(const FixedRun& run, int count, int every, const std::uint32_t* pixels,
                 std::ptrdiff_t stride, int width, int height);

} // namespace tavlo
