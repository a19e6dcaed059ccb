// A look of a few microseconds for another thread to act, before a ring's side sleeps: in a
// bulk read the other side acts again that soon, and a sleep and a wake cost more.
#pragma once

#include <chrono>

namespace nimbra {

inline void relaxProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Whether changed() came true within the look.
template <class Changed>
bool changesSoon(Changed changed) {
    constexpr std::chrono::microseconds lookTime{5};
    const auto until = std::chrono::steady_clock::now() + lookTime;
    do {
        for (int i = 0; i < 16; ++i) relaxProcessor();
        if (changed()) return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace nimbra
