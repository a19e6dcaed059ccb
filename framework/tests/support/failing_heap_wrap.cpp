// The wrappers that -Wl,--wrap=malloc,--wrap=calloc,--wrap=free puts in place of the standard
// allocation functions of an executable's own objects.
#include <cstddef>

#include "failing_heap.h"

using failing_heap::detail::noteAllocated;
using failing_heap::detail::noteReleased;
using failing_heap::detail::refuseThisAllocation;

// The linker binds the __real_ names to the standard functions. Calling malloc by its plain name
// in a wrapper would lead back into the wrapper without end.
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void __real_free(void* block);

extern "C" void* __wrap_malloc(std::size_t size) {
    if (refuseThisAllocation()) return nullptr;
    void* block = __real_malloc(size);
    noteAllocated(block);
    return block;
}

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    // Shares one countdown with malloc, so the chosen failure can fall on either.
    if (refuseThisAllocation()) return nullptr;
    void* block = __real_calloc(count, size);
    noteAllocated(block);
    return block;
}

extern "C" void __wrap_free(void* block) {
    // Noted first, while the pointer is still valid to inspect.
    noteReleased(block);
    __real_free(block);
}
