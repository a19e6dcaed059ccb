// Vectors and stacks: growth, reads outside the elements, removal, running out of memory.
#include <vector>

#include <gtest/gtest.h>

#include "failing_heap.h"
#include "kalmo/containers.h"

using failing_heap::FailingHeap;

namespace {

using Words = std::vector<KalmoWord>;

// Reads through vectorAt up to the size, so spare capacity never appears in the result.
Words contents(Vector* vector) {
    Words words;
    for (int i = 0; i < vectorSize(vector); ++i) words.push_back(vectorAt(vector, i));
    return words;
}

// An array fills the vector, and its size equals its capacity. A count without an array only
// reserves zeroed slots and leaves the size at 0. A count of 0 allocates no slots at all.
TEST(ContainersVector, GenerateMakesEmptyFullOrPresizedVectors) {
    Vector* empty = vectorGenerate(0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->capacity, 0);
    EXPECT_EQ(empty->slots, nullptr);
    EXPECT_EQ(vectorSize(empty), 0);
    vectorDelete(empty);

    const KalmoWord array[] = {4, 5, 6};
    Vector* full = vectorGenerate(3, array);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->capacity, 3);
    EXPECT_EQ(contents(full), (Words{4, 5, 6}));
    vectorDelete(full);

    Vector* presized = vectorGenerate(5, nullptr);
    ASSERT_NE(presized, nullptr);
    EXPECT_EQ(presized->capacity, 5);
    EXPECT_EQ(vectorSize(presized), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(presized->slots[i], 0) << i;
    vectorDelete(presized);
}

// Appending to a full vector adds ten slots, here from 3 to 13, and the unused ones read 0. The
// result of an append is the index of the new element.
TEST(ContainersVector, GrowsTenSlotsAtATimeKeepingItsElements) {
    const KalmoWord array[] = {1, 2, 3};
    Vector* vector = vectorGenerate(3, array);
    EXPECT_EQ(vectorAppend(vector, 4), 3);
    EXPECT_EQ(vector->capacity, 13);
    for (int i = 3; i < 13; ++i) EXPECT_EQ(vector->slots[i], i == 3 ? 4 : 0) << i;
    vectorDelete(vector);

    vector = vectorGenerate(0, nullptr);
    Words expected;
    for (KalmoWord k = 0; k < 21; ++k) {
        EXPECT_EQ(vectorAppend(vector, 100 + k), k);
        expected.push_back(100 + k);
        // Integer division gives the steps: elements 0 to 9 need 10 slots, element 10 raises the
        // capacity to 20 and element 20 to 30.
        EXPECT_EQ(vector->capacity, (k / 10 + 1) * 10) << "after appending element " << k;
    }
    EXPECT_EQ(contents(vector), expected);
    vectorDelete(vector);
}

TEST(ContainersVector, ReadsOutsideTheElementsGiveZero) {
    Vector* vector = vectorGenerate(4, nullptr);
    vectorAppend(vector, 7);
    vectorAppend(vector, 8);
    // With two elements in four slots, 2 and 3 lie inside the capacity but past the size, 4 is
    // just past the capacity, and the others are far outside or negative.
    for (int i : {-1, 2, 3, 4, 1 << 30}) EXPECT_EQ(vectorAt(vector, i), 0) << i;
    EXPECT_EQ(vectorAt(vector, 1), 8);
    vectorDelete(vector);
}

// Positions -1 and 3 lie outside the three elements, so removing there changes nothing. Capacity
// stays at 3 in each case, as removal does not shrink the array.
TEST(ContainersVector, RemoveShiftsTheFollowersDown) {
    struct Case {
        int at;
        Words expected;
    };
    const Case cases[] = {
        {0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}, {-1, {1, 2, 3}}, {3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const KalmoWord array[] = {1, 2, 3};
        Vector* vector = vectorGenerate(3, array);
        vectorRemove(vector, c.at);
        EXPECT_EQ(contents(vector), c.expected);
        EXPECT_EQ(vector->capacity, 3);
        // The freed slot is reused by the next append.
        EXPECT_EQ(vectorAppend(vector, 9), static_cast<int>(c.expected.size()));
        vectorDelete(vector);
    }
}

// The second 5 survives and moves down to index 1. Removing a value that is not present has no
// effect.
TEST(ContainersVector, RemoveElementTakesOnlyTheFirstMatch) {
    const KalmoWord array[] = {5, 6, 5, 7};
    Vector* vector = vectorGenerate(4, array);
    vectorRemoveElement(vector, 5);
    EXPECT_EQ(contents(vector), (Words{6, 5, 7}));
    vectorRemoveElement(vector, 42);
    EXPECT_EQ(contents(vector), (Words{6, 5, 7}));
    vectorDelete(vector);
}

TEST(ContainersVector, RunningOutOfMemoryChangesNothing) {
    {
        FailingHeap heap(1); // the record, not its slots
        EXPECT_EQ(vectorGenerate(3, nullptr), nullptr);
        EXPECT_EQ(FailingHeap::refused(), 1);
    }
    const KalmoWord array[] = {1, 2};
    Vector* vector = vectorGenerate(2, array);
    KalmoWord* slots = vector->slots;
    {
        FailingHeap heap(0);
        // Success would return 2, the index of the new element, so 0 means the append was refused.
        EXPECT_EQ(vectorAppend(vector, 3), 0);
        EXPECT_EQ(stackPush(vector, 3), 0);
        EXPECT_EQ(FailingHeap::refused(), 2);
    }
    EXPECT_EQ(vector->capacity, 2);
    // An unchanged pointer shows that the old slots were kept when no larger array could be had.
    EXPECT_EQ(vector->slots, slots);
    EXPECT_EQ(contents(vector), (Words{1, 2}));
    vectorDelete(vector);
}

// A stack is a vector used at its end, so vectorSize works on it. Popping an empty stack does
// nothing and its top reads 0.
TEST(ContainersStack, PopsInReverseOrderAndToleratesEmptiness) {
    Vector* stack = stackGenerate();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->capacity, 0);
    EXPECT_EQ(stackTOS(stack), 0);
    stackPop(stack);
    EXPECT_EQ(vectorSize(stack), 0);

    // Twelve pushes exceed the first ten slots, so the stack also grows on the way.
    for (KalmoWord k = 1; k <= 12; ++k) EXPECT_EQ(stackPush(stack, k * 11), k - 1);
    Words popped;
    // The loop tests the size, because a top of 0 could also be a stored value.
    while (vectorSize(stack) > 0) {
        popped.push_back(stackTOS(stack));
        stackPop(stack);
    }
    EXPECT_EQ(popped, (Words{132, 121, 110, 99, 88, 77, 66, 55, 44, 33, 22, 11}));
    stackPop(stack);
    EXPECT_EQ(vectorSize(stack), 0);
    EXPECT_EQ(stackTOS(stack), 0);
    // Here 0 is the index of the first element, and the next line confirms that 5 was stored.
    EXPECT_EQ(stackPush(stack, 5), 0);
    EXPECT_EQ(stackTOS(stack), 5);
    stackDelete(stack);
}

} // namespace
