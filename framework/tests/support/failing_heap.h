// Makes the heap of the code under test run out at a chosen allocation, for the tests that check
// that nothing is lost or leaked when memory runs out.
//
// Two ways in, one count: FailingHeap installs itself as the containers' allocation hook (the
// containers and the geometry allocate through it); an executable linked with
// -Wl,--wrap=malloc,--wrap=calloc,--wrap=free sends every malloc, calloc and free of the objects
// linked into it through here instead (shared libraries are not affected). Use one or the other
// in an executable, not both. The counts belong to the calling thread.
#pragma once

namespace failing_heap {

enum class Refusal {
    everyLater, // once the allowed allocations are used up, all later ones fail
    onlyTheNext // the one after the allowed allocations fails, later ones succeed again
};

// The next `allowed` allocations succeed, then `refusal` applies; a negative value never fails.
// Starts the counts afresh.
void failAfter(int allowed, Refusal refusal);

// No failure from here on; the counts go on.
void stopFailing();

// Allocations refused since failAfter.
int refused();

// Blocks allocated minus blocks released since failAfter (counted in wrapped executables only).
long outstanding();

// For as long as it lives, the containers' allocation hook gives `allowed` more blocks and
// refuses every later one.
class FailingHeap {
public:
    explicit FailingHeap(int allowed);
    ~FailingHeap();
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;

    static int refused() { return failing_heap::refused(); }
};

namespace detail {

// Whether the allocation being made now is the one to refuse; counts it either way.
bool refuseThisAllocation();
void noteAllocated(const void* block);
void noteReleased(const void* block);

} // namespace detail

} // namespace failing_heap
