// The median of a benchmark's rounds, the figure every benchmark reports of them.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The middle value, or the mean of the middle two; 0 without values.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
