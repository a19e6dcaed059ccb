// Buffers: growth, appends in place, handing over the text, running out of memory.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_heap.h"
#include "kalmo/containers.h"

using failing_heap::FailingHeap;

namespace {

// Pins down how a buffer grows, when its block may move, who owns the text it hands over and what
// a refused allocation leaves behind. The tests read data, length and capacity directly beside the
// calls' results. In this first one the expected capacity on growth is the current length plus the
// larger of 64 and the appended size: 10 then 60 bytes exceed 64, so the capacity becomes 10 + 64
// = 74.
TEST(ContainersBuffer, GrowsToAtLeastSixtyFourBytesMore) {
    struct Case {
        std::vector<int> appends;
        std::vector<int> capacities; // after each append
    };
    const Case cases[] = {
        {{10}, {64}},         {{10, 54}, {64, 64}},   {{10, 54, 1}, {64, 64, 128}},
        {{100}, {100}},       {{100, 1}, {100, 164}}, {{64, 100}, {64, 164}},
        {{10, 60}, {64, 74}}, // from the length, not the capacity
        {{0}, {0}},
    };
    for (const Case& c : cases) {
        Buffer* buffer = bufferGenerate();
        ASSERT_NE(buffer, nullptr);
        std::string expected;
        for (std::size_t k = 0; k < c.appends.size(); ++k) {
            // Each append uses its own letter, so bytes written at the wrong offset show up.
            std::string piece(static_cast<std::size_t>(c.appends[k]), static_cast<char>('a' + k));
            char* at = bufferAppend(buffer, piece.data(), c.appends[k]);
            if (c.appends[k] > 0) {
                ASSERT_NE(at, nullptr);
                // The expected text does not hold this piece yet, so its size is the offset where
                // the append must have started.
                EXPECT_EQ(at, buffer->data + expected.size());
                EXPECT_EQ(std::string(at, piece.size()), piece);
            }
            expected += piece;
            EXPECT_EQ(buffer->capacity, c.capacities[k])
                << "case " << c.appends.size() << " append " << k;
        }
        ASSERT_EQ(buffer->length, static_cast<int>(expected.size()));
        // An empty buffer may have a null data pointer, from which no string should be built.
        if (!expected.empty()) {
            EXPECT_EQ(std::string(buffer->data, expected.size()), expected);
        }
        bufferDelete(buffer);
    }
}

TEST(ContainersBuffer, AppendsThatFitDoNotMoveTheBlock) {
    Buffer* buffer = bufferGenerate();
    bufferAppend(buffer, "0123456789", 10);
    char* block = buffer->data;
    // The 54 single bytes fill the first block exactly, 10 + 54 = 64, without exceeding it.
    for (int k = 0; k < 54; ++k) bufferAppend(buffer, "x", 1);
    EXPECT_EQ(buffer->data, block);
    EXPECT_EQ(buffer->length, 64);
    bufferDelete(buffer);
}

TEST(ContainersBuffer, UnlinkHandsOverTheTextAndLeavesTheBufferUsable) {
    Buffer* buffer = bufferGenerate();
    for (const char* piece : {"alpha", "=", "beta"})
        bufferAppend(buffer, piece, static_cast<int>(std::strlen(piece)));
    // One byte of the empty literal is its terminating zero, which makes the text a C string and
    // the length 5 + 1 + 4 + 1 = 11.
    bufferAppend(buffer, "", 1);
    int length = -1;
    char* text = bufferUnlink(buffer, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "alpha=beta");
    EXPECT_EQ(length, 11);
    // The text now belongs to the caller, and deleting the buffer later does not release it.
    std::free(text);
    EXPECT_EQ(buffer->capacity, 0);
    EXPECT_EQ(buffer->length, 0);
    EXPECT_EQ(buffer->data, nullptr);

    length = -1;
    EXPECT_EQ(bufferUnlink(buffer, &length), nullptr);
    EXPECT_EQ(length, 0);

    ASSERT_NE(bufferAppend(buffer, "again", 5), nullptr);
    EXPECT_EQ(buffer->capacity, 64);
    EXPECT_EQ(std::string(buffer->data, 5), "again");
    bufferDelete(buffer);
}

TEST(ContainersBuffer, AppendingItsOwnBytesSurvivesGrowth) {
    Buffer* buffer = bufferGenerate();
    std::string expected(64, 'q');
    // A distinct first byte shows where the second copy starts.
    expected[0] = 'A';
    bufferAppend(buffer, expected.data(), 64);
    ASSERT_EQ(buffer->capacity, 64);
    bufferAppend(buffer, buffer->data, 64); // must grow, the source being the old block
    expected += expected;
    ASSERT_EQ(buffer->length, 128);
    EXPECT_EQ(std::string(buffer->data, 128), expected);
    bufferDelete(buffer);
}

TEST(ContainersBuffer, RunningOutOfMemoryChangesNothing) {
    {
        FailingHeap heap(0);
        EXPECT_EQ(bufferGenerate(), nullptr);
    }
    Buffer* buffer = bufferGenerate();
    bufferAppend(buffer, "abc", 3);
    char* block = buffer->data;
    {
        FailingHeap heap(0);
        // 3 + 70 bytes exceed the capacity of 64, so this append has to allocate and is refused.
        EXPECT_EQ(bufferAppend(buffer, std::string(70, 'z').data(), 70), nullptr);
        EXPECT_EQ(FailingHeap::refused(), 1);
        // Still fits: needs no allocation.
        EXPECT_NE(bufferAppend(buffer, "d", 1), nullptr);
    }
    EXPECT_EQ(buffer->data, block);
    EXPECT_EQ(buffer->capacity, 64);
    EXPECT_EQ(std::string(buffer->data, static_cast<std::size_t>(buffer->length)), "abcd");
    bufferDelete(buffer);
}

} // namespace
