// The count shared by both ways into the failing heap.
#include "failing_heap.h"

namespace failing_heap {
namespace {

// Allocations left before a refusal: negative means no limit, and zero means the next one is
// refused.
thread_local int allowedAllocations = -1;
thread_local Refusal currentRefusal = Refusal::onlyTheNext;
thread_local int refusals = 0;
thread_local long blocksOutstanding = 0;

} // namespace

void failAfter(int allowed, Refusal refusal) {
    allowedAllocations = allowed;
    currentRefusal = refusal;
    refusals = 0;
    blocksOutstanding = 0;
}

void stopFailing() { allowedAllocations = -1; }

int refused() { return refusals; }

long outstanding() { return blocksOutstanding; }

namespace detail {

bool refuseThisAllocation() {
    if (allowedAllocations == 0) {
        // With failAfter(2, onlyTheNext) two allocations bring the count to 0, the third is
        // refused and resets it to -1, and the fourth succeeds. Under everyLater it stays at 0.
        if (currentRefusal == Refusal::onlyTheNext) allowedAllocations = -1;
        ++refusals;
        return true;
    }
    if (allowedAllocations > 0) --allowedAllocations;
    return false;
}

void noteAllocated(const void* block) {
    // Null is a failed allocation, so there is no block to balance later.
    if (block != nullptr) ++blocksOutstanding;
}

void noteReleased(const void* block) {
    if (block != nullptr) --blocksOutstanding;
}

} // namespace detail

} // namespace failing_heap
