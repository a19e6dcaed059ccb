// The failing heap as the containers' allocation hook; only executables that use FailingHeap
// link this, and with it the containers.
#include <cstdlib>

#include "../../util/containers/allocation.h"
#include "failing_heap.h"

namespace failing_heap {
namespace {

void* allocateWhileAllowed(std::size_t size) {
    return detail::refuseThisAllocation() ? nullptr : std::malloc(size);
}

} // namespace

FailingHeap::FailingHeap(int allowed) {
    failAfter(allowed, Refusal::everyLater);
    kalmo::containers::setAllocator(allocateWhileAllowed);
}

FailingHeap::~FailingHeap() {
    kalmo::containers::setAllocator(nullptr);
    stopFailing();
}

} // namespace failing_heap
