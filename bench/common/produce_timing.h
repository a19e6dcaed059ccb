// Timing what the benchmarks time alike: produceImage of a picture file, medians of rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kalmo/image.h"
#include "median.h"

namespace bench {

inline double seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Seconds for one produceImage of the file; ends the program when the picture does not load.
inline double timeProduce(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    Image* image = produceImage(nullptr, path.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (image == nullptr) {
        std::fprintf(stderr, "produceImage failed on %s\n", path.c_str());
        std::exit(1);
    }
    releaseImage(image);
    return seconds(end - start);
}

} // namespace bench
