// Times handed to Kalmo are signed 32-bit nanoseconds; the waits behind them run in whole
// milliseconds against the steady clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace kalmo::concurrency {

// The whole milliseconds a time waits, rounded to the nearest; -1 for no limit. Only -1 means
// no limit: any other negative time waits 0, so a stray value cannot turn into a wait forever.
std::int64_t waitMilliseconds(std::int32_t time);

struct Deadline {
    bool unlimited;
    std::chrono::steady_clock::time_point at;

    bool passed() const { return !unlimited && std::chrono::steady_clock::now() >= at; }
};

// The deadline of a wait for `time` starting now.
Deadline deadlineAfter(std::int32_t time);

} // namespace kalmo::concurrency
