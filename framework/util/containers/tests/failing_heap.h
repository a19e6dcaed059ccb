// Makes the containers' heap run out after a given number of allocations, for as long as
// the object lives.
#pragma once

#include <cstdlib>

#include "allocation.h"

class FailingHeap {
public:
    explicit FailingHeap(int allocationsLeft) {
        left = allocationsLeft;
        refusals = 0;
        previous = kalmo::containers::setAllocator(&allocateWhileAllowed);
    }
    ~FailingHeap() { kalmo::containers::setAllocator(previous); }
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;

    // Allocations refused since this heap was installed.
    static int refused() { return refusals; }

private:
    static void* allocateWhileAllowed(std::size_t size) {
        if (left <= 0) {
            ++refusals;
            return nullptr;
        }
        --left;
        return std::malloc(size);
    }

    static inline int left = 0;
    static inline int refusals = 0;
    kalmo::containers::Allocator previous;
};
