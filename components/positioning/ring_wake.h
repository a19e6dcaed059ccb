// The wake of a ring's side that sleeps: set by the other side once it has seen the sleeper
// announce itself, awaited with a time limit. One word and the kernel's futex on it: a set
// costs one wake call and no lock, and the woken side runs into nothing still held. The ring's
// own indices carry the data; this word only says "look again".
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nimbra {

class RingWake {
public:
    void set() {
        word_.store(1);
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, 1, nullptr,
                nullptr, 0);
    }
    // Until set or time (nanoseconds) has passed; a set found is taken.
    void wait(std::int32_t time) {
        if (word_.exchange(0) == 1) return;
        const timespec limit{time / 1000000000, time % 1000000000};
        // Returns at once when a set came since the exchange: the word is no longer 0.
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, 0, &limit,
                nullptr, 0);
        word_.store(0);
    }

private:
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    std::atomic<std::uint32_t> word_{0};
};

} // namespace nimbra
