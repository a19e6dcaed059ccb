// Waits for a condition that another thread brings about. The bound only turns a hang into a
// failure; nothing is measured.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvik_test {

inline bool waitFor(const std::function<bool()>& condition, int boundMilliseconds = 15000) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace orvik_test
