// The wrapped malloc, calloc and free that fail the n-th allocation and count live blocks.
#include "failing_allocation.h"

#include <cstddef>

// With --wrap the linker sends calls of malloc to __wrap_malloc and resolves __real_malloc to the
// original; calloc and free work alike.
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void __real_free(void* block);

namespace {

// Allocations still allowed before the refusal; -1 means none is planned. The state is kept per
// thread, so other threads neither use up the allowance nor change the balance.
thread_local int allowedAllocations = -1;
thread_local bool failureHappened = false;
thread_local long blocksOutstanding = 0;

// After failAfter(2) two calls count down to 0 and the third is refused. Going back to -1 makes
// that refusal the only one.
bool refuseThisAllocation() {
    if (allowedAllocations == 0) {
        allowedAllocations = -1;
        failureHappened = true;
        return true;
    }
    if (allowedAllocations > 0) --allowedAllocations;
    return false;
}

// A null result holds no block and will not need a release, so it does not count.
void* counted(void* block) {
    if (block != nullptr) ++blocksOutstanding;
    return block;
}

} // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    return refuseThisAllocation() ? nullptr : counted(__real_malloc(size));
}

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    return refuseThisAllocation() ? nullptr : counted(__real_calloc(count, size));
}

// Freeing null is legal and leaves the balance alone. A block from before failAfter lowers it
// below zero if it is released afterwards.
extern "C" void __wrap_free(void* block) {
    if (block != nullptr) --blocksOutstanding;
    __real_free(block);
}

namespace failing_allocation {

void failAfter(int allowed) {
    allowedAllocations = allowed;
    failureHappened = false;
    blocksOutstanding = 0;
}

void stopFailing() { allowedAllocations = -1; }

bool failed() { return failureHappened; }

long outstanding() { return blocksOutstanding; }

} // namespace failing_allocation
