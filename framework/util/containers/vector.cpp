// Vectors that grow ten slots at a time, and the stacks built on them.
#include "kalmo/containers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "allocation.h"

using kalmo::containers::allocate;

namespace {

// Linear growth keeps the slack small: these vectors hold tens of elements, rarely more.
constexpr int growthStep = 10;

KalmoWord* newSlots(int count) {
    return static_cast<KalmoWord*>(allocate(sizeof(KalmoWord) * static_cast<std::size_t>(count)));
}

// Moves the elements into a block ten slots larger. The old block is freed only after the new one
// is filled, so a failed allocation leaves the vector as it was.
bool grow(Vector* vector) {
    // Testing before adding keeps the new capacity from overflowing a signed integer.
    if (vector->capacity > std::numeric_limits<std::int32_t>::max() - growthStep) return false;
    int capacity = vector->capacity + growthStep;
    KalmoWord* slots = newSlots(capacity);
    if (!slots) return false;
    // The whole old capacity is copied, zeroed spare slots included, so only the ten new slots
    // need clearing. At capacity 0 the slots pointer is null and there is nothing to copy.
    if (vector->capacity > 0)
        std::memcpy(slots, vector->slots,
                    sizeof(KalmoWord) * static_cast<std::size_t>(vector->capacity));
    std::memset(slots + vector->capacity, 0, sizeof(KalmoWord) * growthStep);
    std::free(vector->slots);
    vector->slots = slots;
    vector->capacity = capacity;
    return true;
}

} // namespace

// With an array the vector starts full; without one, n only reserves zeroed room and the size
// stays 0. For n = 3 and an array, lastIndex is 2, so the next append grows the capacity to 13 and
// writes slot 3.
KALMO_API Vector* vectorGenerate(int n, const KalmoWord* array) {
    auto* vector = static_cast<Vector*>(allocate(sizeof(Vector)));
    if (!vector) return nullptr;
    *vector = Vector{0, -1, nullptr};
    if (n > 0) {
        vector->slots = newSlots(n);
        if (!vector->slots) {
            std::free(vector);
            return nullptr;
        }
        vector->capacity = n;
        if (array) {
            std::memcpy(vector->slots, array, sizeof(KalmoWord) * static_cast<std::size_t>(n));
            vector->lastIndex = n - 1;
        } else {
            std::memset(vector->slots, 0, sizeof(KalmoWord) * static_cast<std::size_t>(n));
        }
    }
    return vector;
}

KALMO_API void vectorDelete(Vector* vector) {
    std::free(vector->slots);
    std::free(vector);
}

// An index outside 0..lastIndex reads as 0, so a stored 0 looks the same as no element.
KALMO_API KalmoWord vectorAt(Vector* vector, int i) {
    return i >= 0 && i <= vector->lastIndex ? vector->slots[i] : 0;
}

KALMO_API int vectorAppend(Vector* vector, KalmoWord value) {
    if (vector->lastIndex + 1 >= vector->capacity && !grow(vector)) return 0;
    vector->slots[++vector->lastIndex] = value;
    return vector->lastIndex;
}

KALMO_API void vectorRemove(Vector* vector, int i) {
    if (i < 0 || i > vector->lastIndex) return;
    // With lastIndex 4 and i = 1, three words move from slots 2-4 to 1-3, and slot 4 is then
    // cleared.
    std::memmove(vector->slots + i, vector->slots + i + 1,
                 sizeof(KalmoWord) * static_cast<std::size_t>(vector->lastIndex - i));
    // A freed slot reads as zero again, as the never-used slots do.
    vector->slots[vector->lastIndex--] = 0;
}

// Removes the first match only; later duplicates stay, one slot lower.
KALMO_API void vectorRemoveElement(Vector* vector, KalmoWord value) {
    for (int i = 0; i <= vector->lastIndex; ++i) {
        if (vector->slots[i] == value) {
            vectorRemove(vector, i);
            return;
        }
    }
}

KALMO_API int vectorSize(Vector* vector) { return vector->lastIndex + 1; }

KALMO_API Vector* stackGenerate(void) { return vectorGenerate(0, nullptr); }

KALMO_API void stackDelete(Vector* stack) { vectorDelete(stack); }

KALMO_API int stackPush(Vector* stack, KalmoWord value) { return vectorAppend(stack, value); }

KALMO_API void stackPop(Vector* stack) {
    if (stack->lastIndex >= 0) vectorRemove(stack, stack->lastIndex);
}

// On an empty stack lastIndex is -1, which vectorAt answers with 0.
KALMO_API KalmoWord stackTOS(Vector* stack) { return vectorAt(stack, stack->lastIndex); }
