// Sync signals: polls, waits with and without a limit, manual and automatic reset.
#include <atomic>

#include "concurrency_fixtures.h"

using namespace concurrency_test;

namespace {

using ConcurrencySyncSignal = ConcurrencyTest;

struct PollCase {
    int manualReset;
    int initiallySet;
    int firstPoll;
    int secondPoll;
};

// Two polls in a row tell the reset kinds apart: an initially set signal answers 0 then 0 with
// manual reset, but 0 then -3 with automatic reset. An unset signal answers -3 twice for either
// kind.
TEST_F(ConcurrencySyncSignal, PollsAnswerAsTheResetKindSays) {
    const PollCase cases[] = {
        {1, 1, 0, 0},  // manual: stays set
        {0, 1, 0, -3}, // automatic: the first wait clears it
        {1, 0, -3, -3},
        {0, 0, -3, -3},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manualReset << " set " << c.initiallySet);
        KalmoSyncSignal* signal = createSyncSignal(c.manualReset, c.initiallySet);
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(receiveSyncSignal(0, signal), c.firstPoll);
        EXPECT_EQ(receiveSyncSignal(0, signal), c.secondPoll);
        deleteSyncSignal(signal);
    }
}

TEST_F(ConcurrencySyncSignal, SetAndClearChangeWhatAWaitFinds) {
    // With either reset kind a clear undoes an earlier set, so the poll answers -3, and a later
    // set makes the next poll answer 0.
    for (int manualReset : {0, 1}) {
        KalmoSyncSignal* signal = createSyncSignal(manualReset, 0);
        EXPECT_NE(setSyncSignal(signal), 0);
        EXPECT_NE(clearSyncSignal(signal), 0);
        EXPECT_EQ(receiveSyncSignal(0, signal), -3);
        EXPECT_NE(setSyncSignal(signal), 0);
        EXPECT_EQ(receiveSyncSignal(0, signal), 0);
        deleteSyncSignal(signal);
    }
}

TEST_F(ConcurrencySyncSignal, FiniteWaitOnAnUnsetSignalTimesOut) {
    KalmoSyncSignal* signal = createSyncSignal(0, 0);
    // The time limit tests round 499999 ns down to 0 ms, which makes this a poll, while the next
    // wait lasts 10 ms. Both must report -3 for a signal nobody sets.
    EXPECT_EQ(receiveSyncSignal(499999, signal), -3);
    EXPECT_EQ(receiveSyncSignal(10000000, signal), -3);
    deleteSyncSignal(signal);
}

TEST_F(ConcurrencySyncSignal, NullSignalWaitCannotBeToldFromASetOne) {
    // 0 is also the answer for a set signal, so the result alone does not reveal the null. For set
    // and clear, 0 is the failure answer, as their successes are nonzero.
    EXPECT_EQ(receiveSyncSignal(0, nullptr), 0);
    EXPECT_EQ(setSyncSignal(nullptr), 0);
    EXPECT_EQ(clearSyncSignal(nullptr), 0);
    EXPECT_EQ(deleteSyncSignal(nullptr), 0);
}

// The request waiters wait for (of the given reset kind), the signal each sets once woken, and
// how many woke. The two signals go with it.
struct Reply {
    // The done signal resets automatically whatever kind the request has, so each successful wait
    // on it uses up one report. Two reports made before a wait would merge into one, which is why
    // the waiters are also counted.
    explicit Reply(int manualReset)
        : request(createSyncSignal(manualReset, 0)), done(createSyncSignal(0, 0)) {}
    ~Reply() {
        deleteSyncSignal(request);
        deleteSyncSignal(done);
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    KalmoSyncSignal* const request;
    KalmoSyncSignal* const done;
    std::atomic<int> woken{0};
};

int waitForRequest(KalmoWord argument) {
    auto* reply = from<Reply>(argument);
    int answer = receiveSyncSignal(-1, reply->request);
    // Counted before done is set, so a test that has received done finds this waiter in the count.
    ++reply->woken;
    setSyncSignal(reply->done);
    return answer;
}

using TwoWaiters = KalmoThread* [2];

// ASSERT_EQ returns from this function only, which is why it is void and callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void startWaiters(Reply& reply, TwoWaiters& waiters) {
    for (KalmoThread*& waiter : waiters) waiter = createThread(waitForRequest, word(&reply));
    for (KalmoThread* waiter : waiters) ASSERT_EQ(startThread(waiter), 0);
}

// Must run before the Reply goes out of scope, since the waiters use it until they end.
void endWaiters(TwoWaiters& waiters) {
    for (KalmoThread* waiter : waiters) {
        EXPECT_EQ(awaitEnd(waiter), 0);
        deleteThread(waiter);
    }
}

TEST_F(ConcurrencySyncSignal, UnlimitedWaitEndsWhenAnotherThreadSets) {
    Reply reply(0);
    KalmoThread* waiter = createThread(waitForRequest, word(&reply));
    ASSERT_EQ(startThread(waiter), 0);
    // The waiter may not have reached its wait yet. That does not matter, because the signal stays
    // set until a wait takes it.
    EXPECT_EQ(setSyncSignal(reply.request), 1);
    EXPECT_EQ(awaitEnd(waiter), 0);
    EXPECT_EQ(reply.woken, 1);
    // The one waiter took the automatic-reset signal with it.
    EXPECT_EQ(receiveSyncSignal(0, reply.request), -3);
    deleteThread(waiter);
}

TEST_F(ConcurrencySyncSignal, AutomaticResetReleasesOneWaiterPerSet) {
    Reply reply(0);
    TwoWaiters waiters{};
    ASSERT_NO_FATAL_FAILURE(startWaiters(reply, waiters));

    // Which of the two waiters wakes is left open; only the count is checked. The first set brings
    // it to 1, and the second set, made after done was received, brings it to 2.
    setSyncSignal(reply.request);
    ASSERT_EQ(receiveSyncSignal(longWait, reply.done), 0);
    // Gives a faulty signal the chance to release the second waiter as well.
    sleepThread(20000000);
    EXPECT_EQ(reply.woken, 1);

    setSyncSignal(reply.request);
    ASSERT_EQ(receiveSyncSignal(longWait, reply.done), 0);
    EXPECT_EQ(reply.woken, 2);
    endWaiters(waiters);
}

TEST_F(ConcurrencySyncSignal, ManualResetReleasesEveryWaiterAndStaysSet) {
    Reply reply(1);
    TwoWaiters waiters{};
    ASSERT_NO_FATAL_FAILURE(startWaiters(reply, waiters));
    setSyncSignal(reply.request);
    // No done signal is needed here: the request stays set, so even a waiter that arrives late
    // passes, and both are counted once they have ended.
    endWaiters(waiters);
    EXPECT_EQ(reply.woken, 2);
    EXPECT_EQ(receiveSyncSignal(0, reply.request), 0);
}

} // namespace
