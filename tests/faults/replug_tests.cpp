// The receiver unplugged in the middle of a sentence and plugged back under a new terminal:
// Nimbra finds it again by itself, and everything the receiver sends once it is back arrives,
// none of it lost to the sentence the unplugging cut. A receiver plugged in only after the
// start is found too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "receiver_line.h"

namespace faults {
namespace {

std::string ggaAt(int second) { return orvik_test::ggaSentence("GN", second); }

using ReplugFaults = LineFixture;

TEST_F(ReplugFaults, PositionsResumeAndNothingOfTheNewStreamIsLost) {
    constexpr int cycles = 3;
    constexpr int burst = 40; // more than the byte and record rings hold together
    Receiver receiver(portLink());
    ASSERT_EQ(sink_->open(), 0);
    ASSERT_TRUE(receiver.send(ggaAt(100)));
    ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(100); }));

    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const int base = 1000 * (cycle + 1);
        // The cable goes in the middle of a sentence.
        const std::string cut = ggaAt(base - 1);
        ASSERT_TRUE(receiver.send(cut.substr(0, cut.size() / 2)));
        receiver.unplug();
        ASSERT_TRUE(receiver.plugIn());
        const auto pluggedIn = std::chrono::steady_clock::now();
        // The receiver talks at once, before anyone has the port open again.
        std::string stream;
        for (int i = 0; i < burst; ++i) stream += ggaAt(base + i);
        ASSERT_TRUE(receiver.send(stream));
        ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(base + burst - 1); }))
            << "the stream did not resume after the receiver came back";
        const auto resumed = sink_->firstArrival(base);
        RecordProperty("resumeMilliseconds" + std::to_string(cycle),
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            resumed - pluggedIn)
                                            .count()));

        std::vector<int> fresh;
        for (int second : sink_->seconds())
            if (second >= base - 1 && second < base + burst) fresh.push_back(second);
        std::vector<int> expected;
        for (int i = 0; i < burst; ++i) expected.push_back(base + i);
        // The cut sentence is the only loss, and nothing arrives twice.
        EXPECT_EQ(fresh, expected);
    }
}

TEST_F(ReplugFaults, ReceiverPluggedInAfterTheStartIsFound) {
    ASSERT_EQ(sink_->open(), 0);
    Receiver receiver(portLink());
    ASSERT_TRUE(receiver.send(ggaAt(200)));
    EXPECT_TRUE(waitFor([&] { return sink_->hasSecond(200); }))
        << "a receiver linked after the start was never opened";
}

} // namespace
} // namespace faults
