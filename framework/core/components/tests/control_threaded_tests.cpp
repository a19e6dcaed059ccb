// A control request in progress makes other threads wait while its own thread re-enters.
#include <atomic>
#include <thread>

#include "control_fixture.h"

namespace {

using core_components_test::ControlTest;

class CoreControlThreaded : public ControlTest {};

TEST_F(CoreControlThreaded, OtherThreadWaitsForTheRunningRequest) {
    registerBoth();
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &component), 0);
    core_components_test::probeAnswer = 11;

    // Stand in for a request in progress: hold the instance mutex as the routing does.
    ASSERT_EQ(lockMutex(control->mutex), 0);
    std::atomic<bool> released{false};
    std::atomic<bool> answeredAfterRelease{false};
    std::thread asker([&] {
        KalmoWord answer = componentGetConfig(component, 1, "probeQuestion");
        answeredAfterRelease.store(released.load() && answer == 11);
    });
    // Re-entrant for this thread meanwhile.
    EXPECT_EQ(componentGetConfig(component, 1, "probeQuestion"), 11);
    released.store(true);
    EXPECT_NE(unlockMutex(control->mutex), 0);
    asker.join();
    EXPECT_TRUE(answeredAfterRelease.load());
}

} // namespace
