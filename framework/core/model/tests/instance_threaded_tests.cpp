// Waiters on an instance's stop, and registrations from many threads at once.
#include <atomic>
#include <thread>

#include "model_fixture.h"

namespace {

using core_model_test::ModelTest;
class CoreInstanceThreaded : public ModelTest {};

TEST_F(CoreInstanceThreaded, WaitersReturnOnlyAfterStop) {
    std::atomic<bool> stopped{false};
    std::atomic<int> sawStopped{0};
    std::thread waiters[3];
    for (std::thread& waiter : waiters)
        waiter = std::thread([&] {
            EXPECT_EQ(waitForInstanceTermination(instance), 0);
            if (stopped.load()) sawStopped.fetch_add(1);
        });
    // Set before the stop, so each waiter released by it must read true. One that returned before
    // this store would read false and leave the total below 3.
    stopped.store(true);
    EXPECT_EQ(stopInstance(instance), 0);
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(sawStopped.load(), 3);
    // A waiter arriving after the stop returns as well.
    EXPECT_EQ(waitForInstanceTermination(instance), 0);
}

TEST_F(CoreInstanceThreaded, RegistrationFromManyThreadsCountsEach) {
    std::thread writers[4];
    for (int t = 0; t < 4; ++t)
        writers[t] = std::thread([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads 0 and 3 share performer 0, so the same performer is listed many times
                // and either thread may remove an entry the other added. The total is unaffected.
                EXPECT_EQ(_registerPerformer(instance, 1, performers[t % 3]), 0);
                if (i % 2) {
                    EXPECT_EQ(unregisterPerformer(instance, 1, performers[t % 3]), 0);
                }
            }
        });
    for (std::thread& writer : writers) writer.join();
    // Each thread adds 50 entries and removes one in each of its 25 odd rounds, leaving 25; four
    // threads leave 100. A lost update would make the count differ from the list.
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 100);
    EXPECT_EQ(listLen(instance->performerLists[1]), 100);
}

} // namespace
