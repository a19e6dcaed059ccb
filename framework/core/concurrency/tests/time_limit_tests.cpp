// Nanosecond times rounded to milliseconds, and the deadlines of polls and unlimited waits.
#include <gtest/gtest.h>

#include "time_limit.h"

using kalmo::concurrency::waitMilliseconds;

namespace {

struct Conversion {
    std::int32_t nanoseconds;
    std::int64_t milliseconds;
};

TEST(ConcurrencyTimeLimit, RoundsNanosecondsToWholeMilliseconds) {
    const Conversion cases[] = {
        {0, 0},
        {499999, 0},
        {500000, 1},
        {1499999, 1},
        {1500000, 2},
        {100000000, 100},
        {200000000, 200},
        {2147483647, 2147},
        {-1, -1},      // no limit
        {-2, 0},       // only -1 means no limit
        {-1500000, 0}, // would truncate to a negative millisecond count
        {-2147483647 - 1, 0},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(waitMilliseconds(c.nanoseconds), c.milliseconds) << c.nanoseconds << " ns";
    }
}

TEST(ConcurrencyTimeLimit, DeadlinesOfPollsHavePassedAndUnlimitedOnesNever) {
    EXPECT_TRUE(kalmo::concurrency::deadlineAfter(0).passed());
    EXPECT_TRUE(kalmo::concurrency::deadlineAfter(499999).passed());
    auto unlimited = kalmo::concurrency::deadlineAfter(-1);
    EXPECT_TRUE(unlimited.unlimited);
    EXPECT_FALSE(unlimited.passed());
}

} // namespace
