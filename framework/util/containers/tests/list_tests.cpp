// Lists: adding and removing at either end and at positions, iteration, arrays, no memory.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "failing_heap.h"
#include "kalmo/containers.h"

using failing_heap::FailingHeap;

namespace {

// Reads the list both ways, so that a broken back link shows as well as a broken forward one.
std::vector<KalmoWord> frontToBack(List* list) {
    std::vector<KalmoWord> values;
    // Stepping past the last element makes the position null, which ends the loop.
    for (ListIndex i = listCreateIndex(list, 1); i; listIndexInc(&i))
        values.push_back(listAt(list, i));
    std::vector<KalmoWord> backward;
    // Starting from the last link and inserting each value at the front of the vector undoes the
    // reversal, so both vectors should be equal.
    for (ListIndex i = listCreateIndex(list, 0); i; listIndexDec(&i))
        backward.insert(backward.begin(), listAt(list, i));
    EXPECT_EQ(values, backward) << "forward and backward links disagree";
    // The stored count is kept apart from the links, so it is compared with the number of elements
    // actually walked.
    EXPECT_EQ(static_cast<int>(values.size()), listLen(list));
    return values;
}

using Words = std::vector<KalmoWord>;

// An empty vector is passed as a null array, which listGenerate never reads when n is 0. The
// caller deletes the list.
List* listOf(const Words& words) {
    return listGenerate(static_cast<int>(words.size()), words.empty() ? nullptr : words.data());
}

// Both ends of an empty list are null, and a null position counts as neither start nor end, even
// though it equals first and last here. Searching for 0 must not report a match either.
TEST(ContainersList, EmptyListHasNoPositionsAndNothingToRemove) {
    List* list = listGenerate(0, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listIsEmpty(list), 1);
    EXPECT_EQ(listLen(list), 0);
    EXPECT_EQ(listCreateIndex(list, 1), nullptr);
    EXPECT_EQ(listCreateIndex(list, 0), nullptr);
    EXPECT_EQ(listIndexAtStart(list, nullptr), 0);
    EXPECT_EQ(listIndexAtEnd(list, nullptr), 0);
    EXPECT_EQ(listRemove(list, 1), 0);
    EXPECT_EQ(listRemove(list, 0), 0);
    EXPECT_EQ(listRemoveElement(list, 0), 0);
    listDelete(list);
}

// Generating adds each element at the back. In the second half, 'a' goes in first, 'b' behind it
// and 'c' before it, which gives c, a, b.
TEST(ContainersList, GenerateKeepsArrayOrderAndAddGoesToEitherEnd) {
    List* list = listOf({7, 8, 9});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frontToBack(list), (Words{7, 8, 9}));
    EXPECT_EQ(listIsEmpty(list), 0);
    listDelete(list);

    list = listGenerate(0, nullptr);
    ASSERT_EQ(listAdd(list, 1, 'a'), 1);
    ASSERT_EQ(listAdd(list, 0, 'b'), 1);
    ASSERT_EQ(listAdd(list, 1, 'c'), 1);
    EXPECT_EQ(frontToBack(list), (Words{'c', 'a', 'b'}));
    listDelete(list);
}

// Stepping off either end succeeds once and leaves a null position. A null position cannot move
// any more, in either direction, so a caller has to fetch a new one with listCreateIndex.
TEST(ContainersList, PositionsStopAtTheEnds) {
    List* list = listOf({1, 2});
    ListIndex i = listCreateIndex(list, 0);
    EXPECT_EQ(listIndexAtEnd(list, i), 1);
    EXPECT_EQ(listIndexAtStart(list, i), 0);
    EXPECT_EQ(listIndexInc(&i), 1);
    EXPECT_EQ(i, nullptr);
    EXPECT_EQ(listIndexInc(&i), 0);
    EXPECT_EQ(i, nullptr);
    // Reading through a null position gives 0, the same as an element whose value is 0.
    EXPECT_EQ(listAt(list, i), 0);
    EXPECT_EQ(listIndexAtStart(list, i), 0);
    EXPECT_EQ(listIndexAtEnd(list, i), 0);

    i = listCreateIndex(list, 1);
    EXPECT_EQ(listIndexAtStart(list, i), 1);
    EXPECT_EQ(listIndexAtEnd(list, i), 0);
    EXPECT_EQ(listIndexDec(&i), 1);
    EXPECT_EQ(i, nullptr);
    EXPECT_EQ(listIndexDec(&i), 0);
    listDelete(list);
}

// The position starts at the front and advances c.after times, so it designates the element with
// that index. After the insertion it designates 99 and no longer the element it was inserted
// behind.
TEST(ContainersList, AddAtInsertsAfterThePositionAndMovesItThere) {
    struct Case {
        int after; // index of the element the position designates
        Words expected;
    };
    const Case cases[] = {
        {0, {1, 99, 2, 3}},
        {1, {1, 2, 99, 3}},
        {2, {1, 2, 3, 99}}, // after the last: becomes the new last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        List* list = listOf({1, 2, 3});
        ListIndex i = listCreateIndex(list, 1);
        for (int k = 0; k < c.after; ++k) listIndexInc(&i);
        ASSERT_EQ(listAddAt(list, &i, 99), 1);
        EXPECT_EQ(listAt(list, i), 99);
        EXPECT_EQ(frontToBack(list), c.expected);
        // Only insertion behind the third element makes the new link the list's last.
        EXPECT_EQ(listIndexAtEnd(list, i), c.after == 2 ? 1 : 0);
        listDelete(list);
    }
}

// The four cases cover the front, the middle, the back and a sole element. A follower of 0 in the
// table stands for a null position, which is unambiguous because none of the stored values is 0.
TEST(ContainersList, RemoveAtMovesThePositionToTheFollower) {
    struct Case {
        Words initial;
        int at;
        Words expected;
        KalmoWord follower; // 0: the position becomes null
    };
    const Case cases[] = {
        {{1, 2, 3}, 0, {2, 3}, 2},
        {{1, 2, 3}, 1, {1, 3}, 3},
        {{1, 2, 3}, 2, {1, 2}, 0},
        {{5}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        List* list = listOf(c.initial);
        ListIndex i = listCreateIndex(list, 1);
        for (int k = 0; k < c.at; ++k) listIndexInc(&i);
        ASSERT_EQ(listRemoveAt(list, &i), 1);
        EXPECT_EQ(frontToBack(list), c.expected);
        if (c.follower == 0) {
            EXPECT_EQ(i, nullptr);
        } else {
            EXPECT_EQ(listAt(list, i), c.follower);
        }
        // Removing the sole element must clear both ends, or a later insertion would link to freed
        // memory.
        if (c.expected.empty()) {
            EXPECT_EQ(list->first, nullptr);
            EXPECT_EQ(list->last, nullptr);
        }
        // Removal through a null position returns 0 and must leave the length as it was.
        i = nullptr;
        EXPECT_EQ(listRemoveAt(list, &i), 0);
        EXPECT_EQ(listLen(list), static_cast<int>(c.expected.size()));
        listDelete(list);
    }
}

// 2 and 4 are adjacent even values. Removing 2 already moves the position to 4, so the loop must
// not step as well, or 4 would be skipped. 8 is the last element, and removing it makes the
// position null and ends the loop.
TEST(ContainersList, RemovingDuringIterationVisitsEveryElement) {
    List* list = listOf({1, 2, 4, 5, 6, 7, 8});
    std::vector<KalmoWord> seen;
    ListIndex i = listCreateIndex(list, 1);
    while (i) {
        KalmoWord value = listAt(list, i);
        seen.push_back(value);
        if (value % 2 == 0) listRemoveAt(list, &i);
        else listIndexInc(&i);
    }
    EXPECT_EQ(seen, (Words{1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(frontToBack(list), (Words{1, 5, 7}));
    listDelete(list);
}

// Of the two 1s only the front one goes, leaving 3, 2, 1, 4. Taking 3 from the front and 4 from
// the back then leaves 2, 1.
TEST(ContainersList, RemoveTakesEitherEndAndRemoveElementTheFrontmostMatch) {
    List* list = listOf({3, 1, 2, 1, 4});
    EXPECT_EQ(listRemoveElement(list, 1), 1);
    EXPECT_EQ(frontToBack(list), (Words{3, 2, 1, 4}));
    EXPECT_EQ(listRemoveElement(list, 9), 0);
    EXPECT_EQ(listRemove(list, 1), 1);
    EXPECT_EQ(listRemove(list, 0), 1);
    EXPECT_EQ(frontToBack(list), (Words{2, 1}));
    listDelete(list);
}

TEST(ContainersList, ToArrayCopiesFrontToBack) {
    List* list = listOf({10, 20, 30});
    // A pointer that is not null and a count of -1 make it visible that the call sets both
    // outputs, also for an empty list.
    KalmoWord* array = reinterpret_cast<KalmoWord*>(1);
    int count = -1;
    ASSERT_EQ(list2Array(list, &array, &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Words(array, array + count), (Words{10, 20, 30}));
    // The array is a block of its own, so it is freed separately from the list.
    std::free(array);
    listDelete(list);

    list = listGenerate(0, nullptr);
    array = reinterpret_cast<KalmoWord*>(1);
    count = -1;
    EXPECT_EQ(list2Array(list, &array, &count), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    listDelete(list);
}

TEST(ContainersList, RunningOutOfMemoryChangesNothing) {
    {
        // The record and the link for 1 use up both allocations, and the link for 2 is refused.
        // The single refusal shows that listGenerate stops there and does not try 3.
        FailingHeap heap(2); // the record and one link of three
        EXPECT_EQ(listOf({1, 2, 3}), nullptr);
        EXPECT_EQ(FailingHeap::refused(), 1);
    }
    List* list = listOf({1, 2});
    ListIndex i = listCreateIndex(list, 1);
    KalmoWord* array = reinterpret_cast<KalmoWord*>(1);
    int count = -1;
    {
        FailingHeap heap(0);
        EXPECT_EQ(listAdd(list, 1, 9), 0);
        EXPECT_EQ(listAdd(list, 0, 9), 0);
        EXPECT_EQ(listAddAt(list, &i, 9), 0);
        EXPECT_EQ(list2Array(list, &array, &count), 0);
        // Each of the four calls above asks for memory exactly once.
        EXPECT_EQ(FailingHeap::refused(), 4);
    }
    // The outputs were cleared before the allocation was tried, so the failed call replaced the
    // starting values.
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    // The failed listAddAt must not have moved the position off the first element.
    EXPECT_EQ(listAt(list, i), 1);
    EXPECT_EQ(frontToBack(list), (Words{1, 2}));
    listDelete(list);
}

} // namespace
