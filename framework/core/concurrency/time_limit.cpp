// Kalmo's nanosecond times as millisecond waits and steady-clock deadlines.
#include "time_limit.h"

namespace kalmo::concurrency {

std::int64_t waitMilliseconds(std::int32_t time) {
    if (time == -1) {
        return -1;
    }
    if (time < 0) {
        return 0;
    }
    // Division drops the fraction and the remainder decides the rounding, with halves going up:
    // 1500000 gives 1 and a remainder of 500000, so 2, while 1499999 stays at 1 and 499999 at 0.
    std::int64_t milliseconds = time / 1000000;
    if (time % 1000000 >= 500000) {
        ++milliseconds;
    }
    return milliseconds;
}

Deadline deadlineAfter(std::int32_t time) {
    std::int64_t milliseconds = waitMilliseconds(time);
    if (milliseconds < 0) {
        return Deadline{true, {}};
    }
    return Deadline{false,
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)};
}

} // namespace kalmo::concurrency
