// Paces writes as a serial line carries bytes: ten bit times each (start, eight data bits,
// stop), counted from the first byte, so that pauses do not add up to drift.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>

namespace nmea_replay {

class LinePacer {
public:
    explicit LinePacer(long baud) : baud_(baud) { clock_gettime(CLOCK_MONOTONIC, &start_); }

    // About a hundredth of a second of line time per write, at least one byte.
    std::size_t chunkBytes() const {
        return std::max<std::size_t>(1, static_cast<std::size_t>(baud_ / 1000));
    }

    // Waits until the line would have carried everything before these bytes and them too.
    void waitForSlot(std::size_t bytes) {
        sent_ += bytes;
        const long double seconds = static_cast<long double>(sent_) * 10.0L / baud_;
        timespec due = start_;
        const long long whole = static_cast<long long>(seconds);
        due.tv_sec += whole;
        due.tv_nsec += static_cast<long>((seconds - whole) * 1e9L);
        if (due.tv_nsec >= 1000000000L) {
            due.tv_sec += 1;
            due.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
    }

private:
    long baud_;
    timespec start_;
    unsigned long long sent_ = 0;
};

} // namespace nmea_replay
