// Time counters: this thread's processor time since initialisation, updates, accumulation.
#include <cstdint>
#include <future>
#include <thread>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "calendar_records.h"
#include "kalmo/time.h"

namespace {

using time_tests::fields;

// Nanoseconds by which the user plus the kernel time of a counter can differ from the
// thread's own reading.
constexpr std::int64_t recordRounding = 2'000'000;

std::int64_t threadMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * std::int64_t{1'000'000} +
           usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

// Spends the given amount of this thread's processor time; it is work to measure, not a
// deadline.
void burn(std::int64_t microseconds) {
    std::int64_t until = threadMicroseconds() + microseconds;
    volatile std::uint64_t sink = 0;
    while (threadMicroseconds() < until)
        for (int i = 0; i < 10'000; ++i) sink = sink + static_cast<std::uint64_t>(i) * 31u;
}

struct Extracted {
    std::int64_t totalSeconds, totalNanoseconds, kernelSeconds, kernelNanoseconds, userSeconds,
        userNanoseconds;

    std::int64_t total() const { return totalSeconds * 1'000'000'000 + totalNanoseconds; }
};

Extracted extract(const TimeCounter& counter) {
    Extracted e{-1, -1, -1, -1, -1, -1};
    EXPECT_NE(extractTimeCounter(&counter, &e.totalSeconds, &e.totalNanoseconds, &e.kernelSeconds,
                                 &e.kernelNanoseconds, &e.userSeconds, &e.userNanoseconds),
              0);
    return e;
}

CalendarTime durationOf(std::int64_t seconds, std::int64_t nanoseconds) {
    CalendarTime t{};
    EXPECT_NE(convertSecsToTime(seconds, nanoseconds, &t), 0);
    return t;
}

TEST(TimeCounter, FreshCounterHasNothingElapsed) {
    TimeCounter counter{};
    counter.updates = 42;
    ASSERT_NE(initTimeCounter(&counter), 0);
    EXPECT_EQ(counter.updates, 0);
    Extracted e = extract(counter);
    EXPECT_EQ(e.total(), 0);
    EXPECT_EQ(e.userSeconds + e.userNanoseconds + e.kernelSeconds + e.kernelNanoseconds, 0);
}

TEST(TimeCounter, UpdateMeasuresThisThreadsTimeSinceInitialisation) {
    burn(20'000);
    TimeCounter counter{};
    std::int64_t beforeInit = threadMicroseconds();
    ASSERT_NE(initTimeCounter(&counter), 0);
    burn(30'000);
    ASSERT_NE(updateTimeCounter(&counter), 0);
    std::int64_t spent = threadMicroseconds() - beforeInit;
    EXPECT_EQ(counter.updates, 1);

    Extracted e = extract(counter);
    EXPECT_EQ(e.total(), (e.userSeconds + e.kernelSeconds) * 1'000'000'000 + e.userNanoseconds +
                             e.kernelNanoseconds);
    // Measured from initialisation, not from the thread's start.
    // Measured from initialisation, not from the thread's start; records keep whole
    // milliseconds, which moves each of the two times by less than one.
    EXPECT_GT(e.total(), 30'000'000 - recordRounding);
    EXPECT_LT(e.total(), spent * 1'000 + recordRounding);
    EXPECT_LT(e.totalNanoseconds, 1'000'000'000);
}

// The accumulator gains exactly what the counter gains at each update, so after any number
// of updates the two agree; it must not also gain the thread's time before initialisation.
TEST(TimeCounter, AccumulatesOnlyTheTimeSinceThePreviousUpdate) {
    burn(20'000);
    TimeCounter counter{};
    TimeCounter accumulator{};
    ASSERT_NE(initTimeCounter(&counter), 0);
    ASSERT_NE(initTimeCounter(&accumulator), 0);
    std::int64_t userAtInit = 0;
    ASSERT_NE(convertTimeToSecs(&counter.userTimeAtInit, nullptr, &userAtInit), 0);
    std::int64_t kernelAtInit = 0;
    ASSERT_NE(convertTimeToSecs(&counter.kernelTimeAtInit, nullptr, &kernelAtInit), 0);
    ASSERT_GT(userAtInit + kernelAtInit, 0);

    for (int round = 1; round <= 3; ++round) {
        burn(10'000);
        ASSERT_NE(updateTimeCounterAndAccumulate(&counter, &accumulator), 0);
        EXPECT_EQ(counter.updates, round);
        EXPECT_EQ(accumulator.updates, round);
        EXPECT_EQ(fields(accumulator.userTimeElapsed), fields(counter.userTimeElapsed));
        EXPECT_EQ(fields(accumulator.kernelTimeElapsed), fields(counter.kernelTimeElapsed));
    }
    EXPECT_GT(extract(counter).total(), 30'000'000 - recordRounding);
}

TEST(TimeCounter, ExtractAddsUserAndKernelTimes) {
    TimeCounter counter{};
    counter.userTimeElapsed = durationOf(1, 250'000'000);
    counter.kernelTimeElapsed = durationOf(2, 900'000'000);
    Extracted e = extract(counter);
    EXPECT_EQ(std::make_tuple(e.totalSeconds, e.totalNanoseconds), std::make_tuple(4, 150'000'000));
    EXPECT_EQ(std::make_tuple(e.kernelSeconds, e.kernelNanoseconds),
              std::make_tuple(2, 900'000'000));
    EXPECT_EQ(std::make_tuple(e.userSeconds, e.userNanoseconds), std::make_tuple(1, 250'000'000));
}

TEST(TimeCounter, RefusesWhatItCannotUse) {
    TimeCounter counter{};
    EXPECT_EQ(initTimeCounter(nullptr), 0);
    EXPECT_EQ(updateTimeCounter(nullptr), 0);
    // Zero bytes are no calendar record.
    EXPECT_EQ(updateTimeCounter(&counter), 0);
    EXPECT_EQ(counter.updates, 0);
    std::int64_t seconds = 0;
    EXPECT_EQ(extractTimeCounter(&counter, &seconds, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_NE(initTimeCounter(&counter), 0);
    EXPECT_EQ(updateTimeCounterAndAccumulate(&counter, nullptr), 0);
    EXPECT_EQ(updateTimeCounterAndAccumulate(&counter, &counter), 0);
    EXPECT_EQ(counter.updates, 0);
}

// Each thread measures its own processor time: a thread that waits while another works
// sees next to nothing.
TEST(TimeCounter, MeasuresOnlyTheCallingThread) {
    std::promise<void> workDone;
    std::future<void> waitForWork = workDone.get_future();
    std::promise<Extracted> waiterResult;
    std::future<Extracted> waiterMeasured = waiterResult.get_future();
    std::promise<void> waiterReady;
    std::future<void> waiterIsReady = waiterReady.get_future();

    std::thread waiter([&] {
        TimeCounter counter{};
        bool ready = initTimeCounter(&counter) != 0;
        waiterReady.set_value();
        waitForWork.wait();
        ready = ready && updateTimeCounter(&counter) != 0;
        waiterResult.set_value(ready ? extract(counter) : Extracted{-1, -1, -1, -1, -1, -1});
    });
    waiterIsReady.wait();
    TimeCounter counter{};
    ASSERT_NE(initTimeCounter(&counter), 0);
    burn(50'000);
    ASSERT_NE(updateTimeCounter(&counter), 0);
    workDone.set_value();
    Extracted waited = waiterMeasured.get();
    waiter.join();

    Extracted worked = extract(counter);
    EXPECT_GE(waited.total(), 0);
    EXPECT_GT(worked.total(), 50'000'000 - recordRounding);
    EXPECT_LT(waited.total(), worked.total() / 2);
}

} // namespace
