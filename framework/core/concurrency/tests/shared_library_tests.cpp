// The unwinding of exitThread and of a stop starts inside libkalmo.so, passes through the
// frames of another module (here the test program, elsewhere a plug-in) and ends in the
// library's thread entry.
#include <atomic>

#include "concurrency_fixtures.h"

using namespace concurrency_test;

namespace {

using ConcurrencySharedLibrary = ConcurrencyTest;

struct Unwound {
    OwnedSignal blocking{true};
    OwnedSignal never{false};
    OwnedSignal left{true};
    std::atomic<bool> continued{false};
    bool exits = false;
};

int leaveFromInside(KalmoWord argument) {
    auto* unwound = from<Unwound>(argument);
    SetOnLeaving leaving(unwound->left);
    setSyncSignal(unwound->blocking);
    if (unwound->exits) {
        exitThread(12);
    } else {
        receiveSyncSignal(-1, unwound->never);
    }
    unwound->continued = true;
    return 13;
}

TEST_F(ConcurrencySharedLibrary, ExitUnwindsThroughAnotherModule) {
    Unwound unwound;
    unwound.exits = true;
    KalmoThread* thread = createThread(leaveFromInside, word(&unwound));
    ASSERT_EQ(startThread(thread), 0);
    EXPECT_EQ(awaitEnd(thread), 12);
    EXPECT_EQ(receiveSyncSignal(0, unwound.left), 0);
    EXPECT_FALSE(unwound.continued);
    deleteThread(thread);
}

TEST_F(ConcurrencySharedLibrary, StopUnwindsThroughAnotherModule) {
    Unwound unwound;
    KalmoThread* thread = createThread(leaveFromInside, word(&unwound));
    ASSERT_EQ(startThread(thread), 0);
    ASSERT_EQ(receiveSyncSignal(longWait, unwound.blocking), 0);
    EXPECT_EQ(stopThread(thread), 0);
    EXPECT_EQ(receiveSyncSignal(longWait, unwound.left), 0);
    EXPECT_FALSE(unwound.continued);
    deleteThread(thread);
}

} // namespace
