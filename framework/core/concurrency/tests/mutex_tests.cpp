// Framework mutexes: re-entry, holder-only unlocking, release when the holding thread ends.
#include <atomic>

#include "concurrency_fixtures.h"

using namespace concurrency_test;

namespace {

// The test and its contender thread share this record, so it must outlive that thread. The flag is
// atomic because the test reads it while the contender may still be running.
struct Contention {
    KalmoMutex* mutex;
    std::atomic<bool> locked{false};
};

int lockAndRecord(KalmoWord argument) {
    auto* contention = from<Contention>(argument);
    lockMutex(contention->mutex);
    // Set while the mutex is still held, so a true flag proves that the lock was obtained.
    contention->locked = true;
    unlockMutex(contention->mutex);
    return 1;
}

using ConcurrencyMutex = ConcurrencyTest;

TEST_F(ConcurrencyMutex, HolderLocksTwiceAndAnotherThreadWaitsForBothUnlocks) {
    Contention contention;
    contention.mutex = createMutex();
    ASSERT_NE(contention.mutex, nullptr);
    ASSERT_EQ(lockMutex(contention.mutex), 0);
    ASSERT_EQ(lockMutex(contention.mutex), 0);

    KalmoThread* contender = createThread(lockAndRecord, word(&contention));
    ASSERT_EQ(startThread(contender), 0);
    // Two locks need two unlocks: this one takes the count from 2 to 1, and the contender must go
    // on waiting.
    EXPECT_NE(unlockMutex(contention.mutex), 0);
    // Gives a faulty mutex the chance to let the contender in early.
    sleepThread(20000000);
    EXPECT_FALSE(contention.locked);
    // A wait of 0 is a poll; -3 says the contender is still alive, blocked in its lockMutex.
    EXPECT_EQ(waitThreadTermination(0, 1, &contender), -3);

    EXPECT_NE(unlockMutex(contention.mutex), 0);
    EXPECT_EQ(awaitEnd(contender), 1);
    EXPECT_TRUE(contention.locked);
    deleteThread(contender);
    deleteMutex(contention.mutex);
}

TEST_F(ConcurrencyMutex, OnlyTheHolderCanUnlock) {
    KalmoMutex* mutex = createMutex();
    EXPECT_EQ(unlockMutex(mutex), 0); // unowned
    ASSERT_EQ(lockMutex(mutex), 0);

    struct Attempt {
        KalmoMutex* mutex;
        int answer = -99;
    } attempt{mutex};
    // The other thread's unlock must answer 0 and change nothing. Its answer comes back through
    // the record, whose plain int is read only after awaitEnd.
    KalmoThread* other = createThread(
        [](KalmoWord argument) {
            auto* a = from<Attempt>(argument);
            a->answer = unlockMutex(a->mutex);
            return 0;
        },
        word(&attempt));
    ASSERT_EQ(startThread(other), 0);
    ASSERT_EQ(awaitEnd(other), 0);
    EXPECT_EQ(attempt.answer, 0);

    // A nonzero answer shows that the holder's lock survived the other thread's attempt.
    EXPECT_NE(unlockMutex(mutex), 0);
    EXPECT_EQ(unlockMutex(mutex), 0); // one lock, one unlock
    deleteThread(other);
    deleteMutex(mutex);
}

TEST_F(ConcurrencyMutex, NullMutexIsRefused) {
    EXPECT_EQ(lockMutex(nullptr), -1);
    EXPECT_EQ(unlockMutex(nullptr), 0);
    EXPECT_EQ(deleteMutex(nullptr), 0);
}

// Returns with two locks outstanding and leaves their release to the thread entry.
int lockTwiceAndReturn(KalmoWord argument) {
    lockMutex(from<KalmoMutex>(argument));
    lockMutex(from<KalmoMutex>(argument));
    return 3;
}

TEST_F(ConcurrencyMutex, ThreadThatEndsHoldingAMutexReleasesIt) {
    KalmoMutex* mutex = createMutex();
    KalmoThread* holder = createThread(lockTwiceAndReturn, word(mutex));
    ASSERT_EQ(startThread(holder), 0);
    // The thread entry releases held mutexes before it publishes the end, so once 3 is seen the
    // contender can be started without a pause.
    ASSERT_EQ(awaitEnd(holder), 3);

    Contention contention;
    contention.mutex = mutex;
    KalmoThread* contender = createThread(lockAndRecord, word(&contention));
    ASSERT_EQ(startThread(contender), 0);
    EXPECT_EQ(awaitEnd(contender), 1);
    EXPECT_TRUE(contention.locked);
    deleteThread(holder);
    deleteThread(contender);
    deleteMutex(mutex);
}

} // namespace
