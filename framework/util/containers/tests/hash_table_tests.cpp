// Hash tables: growth through the primes, home slots, chains, deletion, int and string keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_heap.h"
#include "hash_table_growth.h"
#include "kalmo/containers.h"

using failing_heap::FailingHeap;

namespace {

// Checks hash tables both through their calls and by reading the slot array, its next links and
// its counts. This helper counts slots holding a live key of either kind, whereas slotsUsed also
// includes slots marked as deleted, and several tests turn on that difference. Colliding keys take
// other slots of the same array and are chained by index, with -1 ending a chain. A new table has
// 19 slots, so the expected home slots are remainders modulo 19.
int liveKeys(const HashTable* table) {
    int live = 0;
    for (int i = 0; i < table->slotCount; ++i)
        live += table->slots[i].state == hashSlotInt || table->slots[i].state == hashSlotString;
    return live;
}

std::string keyText(int k) { return "key" + std::to_string(k); }

// The table is filled with 3400 keys and each change of slotCount is recorded. Insertion k finds k
// slots in use, so an entry in growthAt is the number of keys the old size held. For 73 slots that
// is 59, or 80.8 percent, while a sixtieth would have made 82.2 percent. The final 4357 slots hold
// all 3400 keys at about 78 percent.
TEST(ContainersHashTable, GrowsThroughThePrimeSequenceBeforeItIsFourFifthsFull) {
    HashTable* table = hashTableGenerate();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->slotCount, 19);
    EXPECT_EQ(table->slotsUsed, 0);

    // Keys after which the next insertion grows the table, with the counts before and after.
    std::vector<int> growthAt;
    std::vector<int> counts{table->slotCount};
    for (int k = 0; k < 3400; ++k) {
        // The size has to be read before the insertion, because growth happens inside the call.
        int before = table->slotCount;
        // Mixed kinds share the one slot array and the one fill count.
        int stored = k % 3 == 0 ? hashTableStringInsert(table, keyText(k).c_str(), k + 1)
                                : hashTableIntInsert(table, k, k + 1);
        ASSERT_EQ(stored, 1) << k;
        if (table->slotCount != before) {
            growthAt.push_back(k);
            counts.push_back(table->slotCount);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{19, 37, 73, 139, 277, 547, 1093, 2179, 4357}));
    // How many keys each size holds: 15 of 19, 29 of 37, ... none past 80 percent.
    EXPECT_EQ(growthAt, (std::vector<int>{15, 29, 59, 112, 224, 443, 885, 1764}));
    EXPECT_EQ(table->slotsUsed, 3400);

    // Values are k + 1, so even key 0 has a nonzero value and a lost key, which reads as 0, cannot
    // pass for a stored one.
    for (int k = 0; k < 3400; ++k) {
        KalmoWord value =
            k % 3 == 0 ? hashTableStringGet(table, keyText(k).c_str()) : hashTableIntGet(table, k);
        ASSERT_EQ(value, k + 1) << k;
    }
    // Each kind answers only for its own keys.
    EXPECT_EQ(hashTableIntGet(table, 3), 0);
    // Key 1 went in as an int, since only multiples of 3 were stored as strings, so its text form
    // must be absent.
    EXPECT_EQ(hashTableStringGet(table, "key1"), 0);
    hashTableDelete(table);
}

// Each key goes alone into a fresh table, so it must sit in its home slot with no chain. An int
// key is reduced as an unsigned word. A string is read as a base 256 number, first byte most
// significant: "ab" is 97 * 256 + 98, and since 97 mod 19 is 2, this equals 610 mod 19, which is
// 2.
TEST(ContainersHashTable, KeysLandInTheirHomeSlots) {
    static_assert(sizeof(KalmoWord) == 8, "the expected slot of -1 assumes 64-bit words");
    struct Case {
        bool isString;
        KalmoWord intKey;
        const char* stringKey;
        int home;
    };
    const Case cases[] = {
        {false, 5, nullptr, 5},   {false, 19 * 3 + 4, nullptr, 4},
        {false, -1, nullptr, 16}, // (2^64 - 1) mod 19; a signed remainder would be negative
        {true, 0, "", 0},         {true, 0, "a", 2}, // 97 mod 19
        {true, 0, "ab", 2},                          // (2 * 256 + 98) mod 19
        {true, 0, "\xff", 8},                        // the byte counts as 255, not -1
        {true, 0, "5", 15},                          // 53 mod 19
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isString ? std::string("\"") + c.stringKey + "\""
                                : std::to_string(c.intKey));
        HashTable* table = hashTableGenerate();
        int stored = c.isString ? hashTableStringInsert(table, c.stringKey, 77)
                                : hashTableIntInsert(table, c.intKey, 77);
        ASSERT_EQ(stored, 1);
        const HashSlot& slot = table->slots[c.home];
        EXPECT_EQ(slot.state, c.isString ? hashSlotString : hashSlotInt);
        EXPECT_EQ(slot.value, 77);
        EXPECT_EQ(slot.next, -1);
        if (c.isString) {
            // For a string key the slot's word holds a pointer to the text, hence the cast back.
            EXPECT_STREQ(reinterpret_cast<const char*>(slot.key), c.stringKey);
            EXPECT_NE(reinterpret_cast<const char*>(slot.key), c.stringKey)
                << "the table keeps its own copy";
        } else {
            EXPECT_EQ(slot.key, c.intKey);
        }
        EXPECT_EQ(liveKeys(table), 1);
        hashTableDelete(table);
    }
}

// Key 0 takes slot 0, and 19 and 38 go to slots 1 and 2 behind it. Key 1 finds its home held by
// 19, follows the chain from there to slot 2 and is placed in slot 3. One chain can therefore
// contain keys with different home slots.
TEST(ContainersHashTable, CollidingKeysChainThroughTheArrayAndSurviveDeletion) {
    HashTable* table = hashTableGenerate();
    // 0, 19 and 38 share slot 0; 1's home is then taken by 19, so it joins that chain.
    for (KalmoWord key : {0, 19, 38, 1}) ASSERT_EQ(hashTableIntInsert(table, key, key + 100), 1);
    const KalmoWord keys[] = {0, 19, 38, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table->slots[i].key, keys[i]) << i;
        EXPECT_EQ(table->slots[i].next, i < 3 ? i + 1 : -1) << i;
    }
    // Deletion only marks the slot and leaves its next link, because 38 and 1 are reached through
    // it.
    ASSERT_EQ(hashTableIntDelete(table, 19), 1);
    EXPECT_EQ(table->slots[1].state, hashSlotDeletedInt);
    for (KalmoWord key : {0, 38, 1}) EXPECT_EQ(hashTableIntGet(table, key), key + 100) << key;
    EXPECT_EQ(hashTableIntGet(table, 19), 0);

    // A new key of the same chain takes a fresh slot: marked slots wait for the next growth.
    ASSERT_EQ(hashTableIntInsert(table, 57, 157), 1);
    EXPECT_EQ(table->slots[4].key, 57);
    EXPECT_EQ(table->slots[3].next, 4);
    EXPECT_EQ(table->slotsUsed, 5);
    hashTableDelete(table);
}

// A marked slot still belongs to its old key, so a different key must not take it. Key 19 finds
// slot 0 occupied, passes over the marked slot 1 and lands in slot 2.
TEST(ContainersHashTable, PlacementSkipsMarkedSlotsAfterTheChainEnd) {
    HashTable* table = hashTableGenerate();
    ASSERT_EQ(hashTableStringInsert(table, "\x01", 1), 1); // home slot 1
    ASSERT_EQ(hashTableStringDelete(table, "\x01"), 1);
    ASSERT_EQ(hashTableIntInsert(table, 0, 10), 1);
    ASSERT_EQ(hashTableIntInsert(table, 19, 20), 1); // chain end 0; slot 1 is marked
    EXPECT_EQ(table->slots[0].next, 2);
    EXPECT_EQ(table->slots[2].key, 19);
    EXPECT_EQ(table->slots[1].state, hashSlotDeletedString);
    // The same string returns to slot 1, leaving slots 0, 1 and 2 in use.
    ASSERT_EQ(hashTableStringInsert(table, "\x01", 2), 1);
    EXPECT_EQ(table->slotsUsed, 3) << "the marked slot revives, no new one is filled";
    EXPECT_EQ(hashTableStringGet(table, "\x01"), 2);
    EXPECT_EQ(hashTableIntGet(table, 19), 20);
    hashTableDelete(table);
}

// The search starts at twice the count and steps down to a prime. From 13 it tries 26, 25 and 24
// before accepting 23.
TEST(ContainersHashTable, GrownSizeIsTheLargestPrimeNotAboveTwice) {
    struct Case {
        int count;
        int grown;
    };
    const Case cases[] = {
        {19, 37}, {2179, 4357}, {4357, 8713}, {13, 23}, // passes 25 = 5 * 5 on the way down
        {12, 23},                                       // 24 is the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(kalmo::containers::grownSlotCount(c.count), c.grown) << c.count;
}

// Inserting a key that is already live returns 0 and leaves the old value alone. Deleting a key
// twice, or reading it after deletion, gives 0 as well.
TEST(ContainersHashTable, PresentKeysAreKeptAndDeletedOnesRevive) {
    HashTable* table = hashTableGenerate();
    ASSERT_EQ(hashTableIntInsert(table, 42, 1), 1);
    ASSERT_EQ(hashTableStringInsert(table, "name", 2), 1);
    EXPECT_EQ(hashTableIntInsert(table, 42, 3), 0);
    EXPECT_EQ(hashTableStringInsert(table, "name", 4), 0);
    EXPECT_EQ(hashTableIntGet(table, 42), 1);
    EXPECT_EQ(hashTableStringGet(table, "name"), 2);

    ASSERT_EQ(hashTableIntDelete(table, 42), 1);
    ASSERT_EQ(hashTableStringDelete(table, "name"), 1);
    EXPECT_EQ(hashTableIntDelete(table, 42), 0);
    EXPECT_EQ(hashTableStringDelete(table, "name"), 0);
    EXPECT_EQ(hashTableIntGet(table, 42), 0);
    EXPECT_EQ(hashTableStringGet(table, "name"), 0);
    // Both slots stay counted after deletion, and reinserting the same keys must bring this count
    // no higher.
    EXPECT_EQ(table->slotsUsed, 2);

    // Replacing a value is a delete and an insert; the marked slot comes back to life.
    int slot = 42 % 19;
    ASSERT_EQ(hashTableIntInsert(table, 42, 5), 1);
    ASSERT_EQ(hashTableStringInsert(table, "name", 6), 1);
    EXPECT_EQ(table->slots[slot].state, hashSlotInt);
    EXPECT_EQ(table->slotsUsed, 2);
    EXPECT_EQ(liveKeys(table), 2);
    EXPECT_EQ(hashTableIntGet(table, 42), 5);
    EXPECT_EQ(hashTableStringGet(table, "name"), 6);
    hashTableDelete(table);
}

// The int 5 has home slot 5 and the text "5" has home slot 15, as 53 mod 19. Deleting or
// reinserting one kind must leave the other as it was.
TEST(ContainersHashTable, IntAndStringKeysNeverMatchEachOther) {
    HashTable* table = hashTableGenerate();
    ASSERT_EQ(hashTableIntInsert(table, 5, 50), 1);
    ASSERT_EQ(hashTableStringInsert(table, "5", 51), 1);
    EXPECT_EQ(hashTableIntGet(table, 5), 50);
    EXPECT_EQ(hashTableStringGet(table, "5"), 51);
    ASSERT_EQ(hashTableIntDelete(table, 5), 1);
    EXPECT_EQ(hashTableStringGet(table, "5"), 51);
    // A deleted int key is no revivable match for a string, nor the other way round.
    ASSERT_EQ(hashTableStringDelete(table, "5"), 1);
    ASSERT_EQ(hashTableIntInsert(table, 5, 52), 1);
    EXPECT_EQ(hashTableStringGet(table, "5"), 0);
    hashTableDelete(table);
}

// A read cannot tell a missing key from one stored with value 0. The result of an insertion can:
// it is 0 when the key is already present.
TEST(ContainersHashTable, AbsentKeysAndZeroValuesBothReadAsZero) {
    HashTable* table = hashTableGenerate();
    EXPECT_EQ(hashTableIntGet(table, 7), 0);
    EXPECT_EQ(hashTableStringGet(table, "absent"), 0);
    EXPECT_EQ(hashTableIntDelete(table, 7), 0);
    EXPECT_EQ(hashTableStringDelete(table, "absent"), 0);
    ASSERT_EQ(hashTableIntInsert(table, 7, 0), 1);
    EXPECT_EQ(hashTableIntGet(table, 7), 0);
    EXPECT_EQ(hashTableIntInsert(table, 7, 9), 0) << "a zero value is still a present key";
    hashTableDelete(table);
}

// Deleting the even keys leaves 7 live ones, 1 to 13, yet all 15 slots remain in use because
// marked slots count towards the fill. The next new key therefore triggers growth, which carries
// over live keys only.
TEST(ContainersHashTable, GrowthDropsDeletedKeys) {
    HashTable* table = hashTableGenerate();
    for (int k = 0; k < 15; ++k) {
        ASSERT_EQ(hashTableStringInsert(table, keyText(k).c_str(), k), 1);
        if (k % 2 == 0) {
            ASSERT_EQ(hashTableStringDelete(table, keyText(k).c_str()), 1);
        }
    }
    ASSERT_EQ(table->slotsUsed, 15);
    ASSERT_EQ(hashTableIntInsert(table, 1000, 1), 1);
    EXPECT_EQ(table->slotCount, 37);
    EXPECT_EQ(table->slotsUsed, 8); // the 7 live keys placed again, then the new one
    // The deleted states are negative, so this shows that no mark was carried into the new array.
    for (int i = 0; i < table->slotCount; ++i) EXPECT_GE(table->slots[i].state, 0) << i;
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(hashTableStringGet(table, keyText(k).c_str()), k % 2 ? k : 0) << k;
    // A key dropped at growth is inserted afresh, not revived.
    ASSERT_EQ(hashTableStringInsert(table, keyText(0).c_str(), 99), 1);
    EXPECT_EQ(table->slotsUsed, 9);
    hashTableDelete(table);
}

// Fifteen used slots of 19 are the most this size takes, so another new key needs a larger array.
// Each attempt is refused at a different allocation, and afterwards the array, the counts and the
// stored values must be the same as before.
TEST(ContainersHashTable, RunningOutOfMemoryLeavesTheTableAsItWas) {
    {
        FailingHeap heap(1); // the record, not its slots
        EXPECT_EQ(hashTableGenerate(), nullptr);
        EXPECT_EQ(FailingHeap::refused(), 1);
    }
    HashTable* table = hashTableGenerate();
    for (int k = 0; k < 15; ++k) ASSERT_EQ(hashTableIntInsert(table, k, k), 1);
    // Key 3 is left marked so that each attempt can also try a revival, which fills no new slot.
    ASSERT_EQ(hashTableIntDelete(table, 3), 1);
    HashSlot* slots = table->slots;
    struct Attempt {
        int allocationsLeft;
        bool isString;
    };
    const Attempt attempts[] = {
        {0, false}, // the growth fails
        {0, true},  // the key copy fails
        {1, true},  // the copy is made, the growth fails
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.allocationsLeft);
        {
            FailingHeap heap(a.allocationsLeft);
            int stored = a.isString ? hashTableStringInsert(table, "late", 1)
                                    : hashTableIntInsert(table, 100, 1);
            EXPECT_EQ(stored, 0);
            // One refusal per attempt shows that the insertion gives up at the first failure. A
            // string key is copied before the table grows, so with one allocation left it is the
            // growth that fails.
            EXPECT_EQ(FailingHeap::refused(), 1);
            // Revival needs no memory.
            EXPECT_EQ(hashTableIntInsert(table, 3, 33), 1);
            // Deleting the key again restores the marked slot for the next attempt and for the
            // checks below.
            ASSERT_EQ(hashTableIntDelete(table, 3), 1);
        }
        EXPECT_EQ(table->slots, slots);
        EXPECT_EQ(table->slotCount, 19);
        EXPECT_EQ(table->slotsUsed, 15);
        EXPECT_EQ(hashTableIntGet(table, 100), 0);
        EXPECT_EQ(hashTableStringGet(table, "late"), 0);
        for (int k = 0; k < 15; ++k) EXPECT_EQ(hashTableIntGet(table, k), k == 3 ? 0 : k) << k;
    }
    // With the normal allocator back, the insertion that failed now succeeds and grows the table
    // to 37 slots.
    EXPECT_EQ(hashTableStringInsert(table, "late", 1), 1);
    EXPECT_EQ(table->slotCount, 37);
    hashTableDelete(table);
}

} // namespace
