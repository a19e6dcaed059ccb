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
    EXPECT_EQ(receiveSyncSignal(499999, signal), -3);
    EXPECT_EQ(receiveSyncSignal(10000000, signal), -3);
    deleteSyncSignal(signal);
}

TEST_F(ConcurrencySyncSignal, NullSignalWaitCannotBeToldFromASetOne) {
    EXPECT_EQ(receiveSyncSignal(0, nullptr), 0);
    EXPECT_EQ(setSyncSignal(nullptr), 0);
    EXPECT_EQ(clearSyncSignal(nullptr), 0);
    EXPECT_EQ(deleteSyncSignal(nullptr), 0);
}

struct Reply {
    KalmoSyncSignal* request;
    KalmoSyncSignal* done;
    std::atomic<int> woken{0};
};

int waitForRequest(KalmoWord argument) {
    auto* reply = from<Reply>(argument);
    int answer = receiveSyncSignal(-1, reply->request);
    ++reply->woken;
    setSyncSignal(reply->done);
    return answer;
}

TEST_F(ConcurrencySyncSignal, UnlimitedWaitEndsWhenAnotherThreadSets) {
    Reply reply{createSyncSignal(0, 0), createSyncSignal(0, 0)};
    KalmoThread* waiter = createThread(waitForRequest, word(&reply));
    ASSERT_EQ(startThread(waiter), 0);
    EXPECT_EQ(setSyncSignal(reply.request), 1);
    EXPECT_EQ(awaitEnd(waiter), 0);
    EXPECT_EQ(reply.woken, 1);
    // The one waiter took the automatic-reset signal with it.
    EXPECT_EQ(receiveSyncSignal(0, reply.request), -3);
    deleteThread(waiter);
    deleteSyncSignal(reply.request);
    deleteSyncSignal(reply.done);
}

TEST_F(ConcurrencySyncSignal, AutomaticResetReleasesOneWaiterPerSet) {
    Reply reply{createSyncSignal(0, 0), createSyncSignal(0, 0)};
    KalmoThread* waiters[2] = {createThread(waitForRequest, word(&reply)),
                               createThread(waitForRequest, word(&reply))};
    ASSERT_EQ(startThread(waiters[0]), 0);
    ASSERT_EQ(startThread(waiters[1]), 0);

    setSyncSignal(reply.request);
    ASSERT_EQ(receiveSyncSignal(longWait, reply.done), 0);
    // Gives a faulty signal the chance to release the second waiter as well.
    sleepThread(20000000);
    EXPECT_EQ(reply.woken, 1);

    setSyncSignal(reply.request);
    ASSERT_EQ(receiveSyncSignal(longWait, reply.done), 0);
    EXPECT_EQ(reply.woken, 2);
    for (KalmoThread* waiter : waiters) {
        EXPECT_EQ(awaitEnd(waiter), 0);
        deleteThread(waiter);
    }
    deleteSyncSignal(reply.request);
    deleteSyncSignal(reply.done);
}

TEST_F(ConcurrencySyncSignal, ManualResetReleasesEveryWaiterAndStaysSet) {
    Reply reply{createSyncSignal(1, 0), createSyncSignal(0, 0)};
    KalmoThread* waiters[2] = {createThread(waitForRequest, word(&reply)),
                               createThread(waitForRequest, word(&reply))};
    ASSERT_EQ(startThread(waiters[0]), 0);
    ASSERT_EQ(startThread(waiters[1]), 0);
    setSyncSignal(reply.request);
    for (KalmoThread* waiter : waiters) {
        EXPECT_EQ(awaitEnd(waiter), 0);
        deleteThread(waiter);
    }
    EXPECT_EQ(reply.woken, 2);
    EXPECT_EQ(receiveSyncSignal(0, reply.request), 0);
    deleteSyncSignal(reply.request);
    deleteSyncSignal(reply.done);
}

} // namespace
