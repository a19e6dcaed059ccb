// Framework threads: results, restarts, exitThread and waits for the first of several to end.
#include <atomic>
#include <stdexcept>

#include "concurrency_fixtures.h"

using namespace concurrency_test;

namespace {

using ConcurrencyThread = ConcurrencyTest;

// Turns the argument into the result, so a test can tell which start a result came from.
int returnArgument(KalmoWord argument) { return static_cast<int>(argument); }

TEST_F(ConcurrencyThread, ResultOfAnEndedThreadIsWhatItsFunctionReturned) {
    KalmoThread* thread = createThread(returnArgument, 7);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->state, threadCreated);
    ASSERT_EQ(startThread(thread), 0);
    EXPECT_EQ(waitThreadTermination(-1, 1, &thread), 7);
    EXPECT_EQ(thread->state, threadEnded);
    EXPECT_EQ(thread->result, 7);
    // An ended thread counts as ended at once.
    EXPECT_EQ(waitThreadTermination(-1, 1, &thread), 7);
    EXPECT_EQ(waitThreadTermination(0, 1, &thread), 7);
    EXPECT_EQ(deleteThread(thread), 0);
}

TEST_F(ConcurrencyThread, EndedThreadStartsAgainOnANewPlatformThread) {
    KalmoThread* thread = createThread(returnArgument, 4);
    ASSERT_EQ(startThread(thread), 0);
    ASSERT_EQ(awaitEnd(thread), 4);
    KalmoPlatformThread* first = thread->handle;
    thread->argument = 9; // a record's function and argument are read at each start
    ASSERT_EQ(startThread(thread), 0);
    // launch allocates the new platform object before it lets go of the old one, so the two
    // addresses differ. Only the pointer values are compared, since the old object may be gone by
    // now.
    EXPECT_NE(thread->handle, first);
    EXPECT_EQ(awaitEnd(thread), 9);
    EXPECT_EQ(thread->state, threadEnded);
    deleteThread(thread);
}

// Resets manually, so once opened the gate stays open, also for a thread that reaches it late. The
// counter shows how many threads ran the function.
struct Gate {
    OwnedSignal open{true};
    std::atomic<int> entered{0};
};

int passGate(KalmoWord argument) {
    auto* gate = from<Gate>(argument);
    ++gate->entered;
    receiveSyncSignal(-1, gate->open);
    return 11;
}

TEST_F(ConcurrencyThread, StartingARunningThreadCreatesNoSecondOne) {
    Gate gate;
    KalmoThread* thread = createThread(passGate, word(&gate));
    ASSERT_EQ(startThread(thread), 0);
    KalmoPlatformThread* platform = thread->handle;
    // Holds however slowly the new thread starts, because launch stores the running state before
    // it creates the thread.
    EXPECT_EQ(thread->state, threadRunning);
    EXPECT_EQ(startThread(thread), 0);
    EXPECT_EQ(thread->handle, platform);
    setSyncSignal(gate.open);
    EXPECT_EQ(awaitEnd(thread), 11);
    // Read after the end: a second platform thread would have raised the count to 2.
    EXPECT_EQ(gate.entered, 1);
    deleteThread(thread);
}

struct ExitRecord {
    std::atomic<bool> continued{false};
    std::atomic<bool> caughtAsError{false};
    OwnedSignal left{true};
};

int exitFromDeepInside(ExitRecord* record) {
    SetOnLeaving leaving(record->left);
    // The handler shows that the exit unwinding is not a std::exception: ordinary error handling
    // between exitThread and the thread entry must not swallow it.
    try {
        exitThread(5);
    } catch (const std::exception&) {
        record->caughtAsError = true;
    }
    record->continued = true;
    return 6;
}

int exitingFunction(KalmoWord argument) {
    auto* record = from<ExitRecord>(argument);
    int answer = exitFromDeepInside(record);
    // Guards the outer frame as the inner assignment guards the inner one; the unwinding must pass
    // through both.
    record->continued = true;
    return answer;
}

TEST_F(ConcurrencyThread, ExitThreadEndsTheThreadWithItsResultAndUnwinds) {
    ExitRecord record;
    KalmoThread* thread = createThread(exitingFunction, word(&record));
    ASSERT_EQ(startThread(thread), 0);
    EXPECT_EQ(awaitEnd(thread), 5);
    EXPECT_EQ(thread->result, 5);
    EXPECT_EQ(thread->state, threadEnded);
    EXPECT_FALSE(record.continued);
    EXPECT_FALSE(record.caughtAsError);
    // A poll is enough, since the destructors run before the thread entry publishes the end that
    // awaitEnd saw.
    EXPECT_EQ(receiveSyncSignal(0, record.left), 0) << "destructors on the way did not run";
    deleteThread(thread);
}

TEST_F(ConcurrencyThread, ExitThreadOutsideAFrameworkThreadReturns) {
    // The test's own thread is no framework thread, so there is no entry to unwind to and the call
    // returns -2 instead of throwing.
    EXPECT_EQ(exitThread(5), -2);
}

struct Racer {
    OwnedSignal open{true};
    int index = 0;
};

int raceWhenOpen(KalmoWord argument) {
    auto* racer = from<Racer>(argument);
    receiveSyncSignal(-1, racer->open);
    // Results 100, 101 and 102 identify the thread that ended and cannot be confused with the
    // negative error answers.
    return 100 + racer->index;
}

TEST_F(ConcurrencyThread, WaitReturnsTheResultOfTheFirstToEnd) {
    Racer racers[3];
    KalmoThread* threads[3];
    for (int i = 0; i < 3; ++i) {
        racers[i].index = i;
        threads[i] = createThread(raceWhenOpen, word(&racers[i]));
        ASSERT_EQ(startThread(threads[i]), 0);
    }
    EXPECT_EQ(waitThreadTermination(0, 3, threads), -3);
    setSyncSignal(racers[1].open);
    // Only gate 1 is open, so the unlimited wait can end only with 101, although index 0 comes
    // first in the list.
    EXPECT_EQ(waitThreadTermination(-1, 3, threads), 101);

    setSyncSignal(racers[2].open);
    setSyncSignal(racers[0].open);
    for (KalmoThread* thread : threads) {
        // All three must have ended before the next checks, or the lowest ended index would depend
        // on timing.
        ASSERT_NE(awaitEnd(thread), -3);
    }
    // With several ended, the lowest index wins.
    EXPECT_EQ(waitThreadTermination(-1, 3, threads), 100);
    // The list now starts at the second thread, so the lowest ended index gives 101.
    EXPECT_EQ(waitThreadTermination(-1, 2, threads + 1), 101);
    for (KalmoThread* thread : threads) {
        deleteThread(thread);
    }
}

TEST_F(ConcurrencyThread, FiniteWaitForARunningThreadTimesOut) {
    Gate gate;
    KalmoThread* thread = createThread(passGate, word(&gate));
    ASSERT_EQ(startThread(thread), 0);
    // The limit is 10 ms. Running out of time must not disturb the thread, which stays running and
    // later ends with 11.
    EXPECT_EQ(waitThreadTermination(10000000, 1, &thread), -3);
    EXPECT_EQ(thread->state, threadRunning);
    setSyncSignal(gate.open);
    EXPECT_EQ(awaitEnd(thread), 11);
    deleteThread(thread);
}

TEST_F(ConcurrencyThread, WaitWithoutPlatformThreadsFails) {
    KalmoThread* unstarted = createThread(returnArgument, 1);
    KalmoThread* started = createThread(returnArgument, 2);
    ASSERT_EQ(startThread(started), 0);
    ASSERT_EQ(awaitEnd(started), 2);
    // The ended thread comes first, yet the unstarted one makes the whole wait fail with -2
    // instead of giving 2. An empty list and a null list get the same answer.
    KalmoThread* mixed[2] = {started, unstarted};
    EXPECT_EQ(waitThreadTermination(-1, 1, &unstarted), -2);
    EXPECT_EQ(waitThreadTermination(-1, 2, mixed), -2);
    EXPECT_EQ(waitThreadTermination(-1, 0, mixed), -2);
    EXPECT_EQ(waitThreadTermination(-1, 1, nullptr), -2);
    // Also works for a record that was never started: it has no platform thread to let go.
    deleteThread(unstarted);
    deleteThread(started);
}

TEST_F(ConcurrencyThread, RecordsNeedAFunction) {
    EXPECT_EQ(createThread(nullptr, 0), nullptr);
    EXPECT_EQ(startThread(nullptr), -1);
    EXPECT_EQ(deleteThread(nullptr), 0);
    EXPECT_EQ(initConcurrency(), 0); // a second call changes nothing
}

} // namespace
