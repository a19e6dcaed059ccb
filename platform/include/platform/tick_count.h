// The millisecond tick count on the monotonic clock, header-only so that code which does not
// link the windowing layer (the positioning plug-in) counts on the very same clock.
#pragma once

#include <cstdint>
#include <ctime>

inline std::uint32_t monotonicTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
