// Stopping and suspending framework threads at blocking points, and the or-par of two functions.
#include <atomic>

#include "concurrency_fixtures.h"

using namespace concurrency_test;

namespace {

using ConcurrencyThreadControl = ConcurrencyTest;

// What a thread to be stopped holds while it blocks, and what it leaves behind.
struct Blocker {
    // The blocking call under test, chosen by the test before the thread starts. The record must
    // stay alive until the stopped thread has unwound and its locks on the mutex are released.
    int (*block)(Blocker*);
    KalmoMutex* mutex = createMutex();
    OwnedSignal never{false};
    OwnedSignal blocking{true};
    OwnedSignal left{true};
    std::atomic<bool> continued{false};
    ~Blocker() { deleteMutex(mutex); }
};

int blockInSignalWait(Blocker* blocker) { return receiveSyncSignal(-1, blocker->never); }
int blockInSleep(Blocker*) { return sleepThread(-1); }

// Never unlocks the mutex itself: if the blocking call is stopped, its two locks are left for the
// thread entry to release. The guard comes first, so its signal is set on every way out, also by
// unwinding.
int holdAndBlock(KalmoWord argument) {
    auto* blocker = from<Blocker>(argument);
    SetOnLeaving leaving(blocker->left);
    lockMutex(blocker->mutex);
    lockMutex(blocker->mutex);
    // Set only after both locks, so a test that has received it knows the mutex is held twice.
    setSyncSignal(blocker->blocking);
    int answer = blocker->block(blocker);
    // Reached only if the blocking call returns; a stop unwinds past it, so the flag must stay
    // false.
    blocker->continued = true;
    return answer;
}

struct Contention {
    KalmoMutex* mutex;
};

int lockOnce(KalmoWord argument) {
    KalmoMutex* mutex = from<Contention>(argument)->mutex;
    lockMutex(mutex);
    unlockMutex(mutex);
    return 1;
}

struct BlockingPoint {
    const char* name;
    int (*block)(Blocker*);
};

TEST_F(ConcurrencyThreadControl, StopTakesEffectAtABlockingPointAndLeavesNothingHeld) {
    const BlockingPoint points[] = {{"signal wait", blockInSignalWait}, {"sleep", blockInSleep}};
    for (const BlockingPoint& point : points) {
        SCOPED_TRACE(point.name);
        Blocker blocker;
        blocker.block = point.block;
        KalmoThread* thread = createThread(holdAndBlock, word(&blocker));
        ASSERT_EQ(startThread(thread), 0);
        ASSERT_EQ(receiveSyncSignal(longWait, blocker.blocking), 0);

        // stopThread does not wait for the thread to finish. It detaches the record and marks it
        // ended at once, so the next checks hold while the thread may still be unwinding.
        EXPECT_EQ(stopThread(thread), 0);
        EXPECT_EQ(thread->state, threadEnded);
        // The start set the result to 0, and a detached record receives no result from the ending
        // thread.
        EXPECT_EQ(thread->result, 0); // stays as it was
        EXPECT_EQ(thread->handle, nullptr);
        // Even an unlimited wait answers at once, because the record no longer has a platform
        // thread.
        EXPECT_EQ(waitThreadTermination(-1, 1, &thread), -2); // nothing left to wait for

        // The unwinding runs on the other thread in its own time, so this is a bounded wait rather
        // than a poll.
        EXPECT_EQ(receiveSyncSignal(longWait, blocker.left), 0) << "not unwound";
        EXPECT_FALSE(blocker.continued);
        // The stopped thread held the mutex twice; another thread gets it.
        Contention contention{blocker.mutex};
        KalmoThread* contender = createThread(lockOnce, word(&contention));
        ASSERT_EQ(startThread(contender), 0);
        // The locks are released only after the unwinding has set left, so the contender may have
        // to wait a little. Its result of 1 shows that both locks are gone before the Blocker
        // deletes the mutex.
        EXPECT_EQ(awaitEnd(contender), 1);
        deleteThread(contender);
        // Gives a faulty stop the chance to let the ending thread write the record.
        sleepThread(20000000);
        EXPECT_EQ(thread->result, 0);
        EXPECT_EQ(thread->state, threadEnded);
        EXPECT_EQ(deleteThread(thread), 0);
    }
}

struct WaitingOnLeaving {
    OwnedSignal never{false};
    OwnedSignal blocking{true};
    OwnedSignal left{true};
    // 99 is an answer neither call is expected to give, so finding it afterwards means that the
    // destructor did not get that far.
    std::atomic<int> waitWhileLeaving{99};
    std::atomic<int> exitWhileLeaving{99};
};

// Waits and exits in its destructor, as a worker's owner may when it is torn down.
class PollOnLeaving {
public:
    explicit PollOnLeaving(WaitingOnLeaving* shared) : shared_(shared) {}
    ~PollOnLeaving() {
        shared_->waitWhileLeaving = receiveSyncSignal(0, shared_->never);
        // Throwing from a destructor during unwinding would terminate the process, so exitThread
        // must return here. It does, with -2, because an exception is already in flight.
        shared_->exitWhileLeaving = exitThread(4);
        // Set last, so both answers are stored by the time the test receives it.
        setSyncSignal(shared_->left);
    }
    PollOnLeaving(const PollOnLeaving&) = delete;
    PollOnLeaving& operator=(const PollOnLeaving&) = delete;

private:
    WaitingOnLeaving* shared_;
};

int pollWhileLeaving(KalmoWord argument) {
    auto* shared = from<WaitingOnLeaving>(argument);
    // Declared before the signal is set, so the destructor is sure to run once the test stops the
    // thread.
    PollOnLeaving poll(shared);
    setSyncSignal(shared->blocking);
    return receiveSyncSignal(-1, shared->never);
}

TEST_F(ConcurrencyThreadControl, CallsDuringTheUnwindingOfAStopDoNotUnwindAgain) {
    WaitingOnLeaving shared;
    KalmoThread* thread = createThread(pollWhileLeaving, word(&shared));
    ASSERT_EQ(startThread(thread), 0);
    ASSERT_EQ(receiveSyncSignal(longWait, shared.blocking), 0);
    ASSERT_EQ(stopThread(thread), 0);
    ASSERT_EQ(receiveSyncSignal(longWait, shared.left), 0);
    EXPECT_EQ(shared.waitWhileLeaving, -3); // an ordinary poll
    EXPECT_EQ(shared.exitWhileLeaving, -2);
    deleteThread(thread);
}

// Neither a created nor an ended record has a running thread. Suspending must leave state and
// handle alone, and stopping only marks the record ended.
TEST_F(ConcurrencyThreadControl, StopAndSuspendOfThreadsNotRunning) {
    const int states[] = {threadCreated, threadEnded};
    for (int state : states) {
        SCOPED_TRACE(state);
        KalmoThread* thread = createThread([](KalmoWord) { return 8; }, 0);
        if (state == threadEnded) {
            ASSERT_EQ(startThread(thread), 0);
            ASSERT_EQ(awaitEnd(thread), 8);
        }
        KalmoPlatformThread* platform = thread->handle;
        EXPECT_EQ(suspendThread(thread), 0);
        EXPECT_EQ(thread->state, state);
        EXPECT_EQ(thread->handle, platform);
        EXPECT_EQ(stopThread(thread), 0);
        EXPECT_EQ(thread->state, threadEnded);
        // The ended record keeps the 8 its function returned; the created one still has the 0 of
        // its zeroed memory.
        EXPECT_EQ(thread->result, state == threadEnded ? 8 : 0);
        deleteThread(thread);
    }
}

// Tick and tock reset automatically, so each set lets one round through and the test and the
// thread can move in step.
struct Ticker {
    OwnedSignal tick{false};
    OwnedSignal tock{false};
    OwnedSignal left{true};
    std::atomic<int> ticks{0};
};

int countTicks(KalmoWord argument) {
    auto* ticker = from<Ticker>(argument);
    SetOnLeaving leaving(ticker->left);
    // The loop has no exit of its own; the thread leaves it only when a stop unwinds it out of the
    // wait, which also sets left.
    for (;;) {
        receiveSyncSignal(-1, ticker->tick);
        // Counted before the answer, so a test that has received tock reads the new count.
        ++ticker->ticks;
        setSyncSignal(ticker->tock);
    }
}

TEST_F(ConcurrencyThreadControl, SuspendedThreadTakesNothingUntilResumed) {
    Ticker ticker;
    KalmoThread* thread = createThread(countTicks, word(&ticker));
    ASSERT_EQ(startThread(thread), 0);
    setSyncSignal(ticker.tick);
    ASSERT_EQ(receiveSyncSignal(longWait, ticker.tock), 0);
    EXPECT_EQ(ticker.ticks, 1);

    EXPECT_EQ(suspendThread(thread), 0);
    EXPECT_EQ(thread->state, threadSuspended);
    EXPECT_EQ(suspendThread(thread), 0); // nothing more to do
    EXPECT_EQ(thread->state, threadSuspended);
    setSyncSignal(ticker.tick);
    // Gives a faulty suspension the chance to let the thread take the tick.
    sleepThread(20000000);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_EQ(receiveSyncSignal(0, ticker.tock), -3);
    // The test takes the tick back itself, which works only if the suspended thread left it alone.
    // The signal is then unset and must be set again to give the resumed thread something to take.
    EXPECT_EQ(receiveSyncSignal(0, ticker.tick), 0) << "the suspended thread took the tick";
    setSyncSignal(ticker.tick);

    KalmoPlatformThread* platform = thread->handle;
    EXPECT_EQ(startThread(thread), 0);
    EXPECT_EQ(thread->state, threadRunning);
    EXPECT_EQ(thread->handle, platform); // resumed, not started anew
    ASSERT_EQ(receiveSyncSignal(longWait, ticker.tock), 0);
    // One tick from before the suspension and one from after the resume; the tick the test took is
    // not counted.
    EXPECT_EQ(ticker.ticks, 2);

    // Stopping from the suspended state must still wake and unwind the thread, without its
    // counting another tick.
    EXPECT_EQ(suspendThread(thread), 0);
    EXPECT_EQ(stopThread(thread), 0);
    EXPECT_EQ(receiveSyncSignal(longWait, ticker.left), 0) << "a suspended thread was not stopped";
    EXPECT_EQ(ticker.ticks, 2);
    deleteThread(thread);
}

struct Racer {
    OwnedSignal never{false};
    OwnedSignal left{true};
};

int returnOne(KalmoWord) { return 1; }

// Can finish only by being stopped, as nobody sets the signal it waits for. A result of 2 would
// mean that the wait had returned.
int blockForever(KalmoWord argument) {
    auto* racer = from<Racer>(argument);
    SetOnLeaving leaving(racer->left);
    receiveSyncSignal(-1, racer->never);
    return 2;
}

TEST_F(ConcurrencyThreadControl, OrParKeepsTheFirstResultAndStopsTheOther) {
    // Both orders are tried, so that the outcome cannot depend on which position the returning
    // function has. Each argument belongs to the function at the same position.
    for (bool blockingFirst : {false, true}) {
        SCOPED_TRACE(blockingFirst ? "blocking function first" : "blocking function second");
        Racer racer;
        int result = blockingFirst ? orPar(blockForever, returnOne, word(&racer), 0)
                                   : orPar(returnOne, blockForever, 0, word(&racer));
        EXPECT_EQ(result, 1);
        // This wait also keeps the racer in scope until the blocked function has left its frame.
        EXPECT_EQ(receiveSyncSignal(longWait, racer.left), 0) << "the blocked one was not stopped";
    }
}

TEST_F(ConcurrencyThreadControl, OrParOfTwoReturningFunctionsGivesOneOfTheirResults) {
    // Either function may end first, so both 3 and 4 are right.
    int result = orPar([](KalmoWord a) { return static_cast<int>(a); },
                       [](KalmoWord b) { return static_cast<int>(b); }, 3, 4);
    EXPECT_TRUE(result == 3 || result == 4) << result;
}

TEST_F(ConcurrencyThreadControl, OrParWithoutAFunctionCannotMakeItsThread) {
    // createThread refuses a null function, and orPar reports -1 whichever of the two is missing.
    EXPECT_EQ(orPar(nullptr, returnOne, 0, 0), -1);
    EXPECT_EQ(orPar(returnOne, nullptr, 0, 0), -1);
}

} // namespace
