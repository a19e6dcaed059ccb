// Time counters: a thread's user and kernel time since initialisation, updated and accumulated.
#include <cstdint>
#include <cstring>
#include <optional>

#include <sys/resource.h>

#include "kalmo/time.h"
#include "time_count.h"

using kalmo::time::countOfRecord;
using kalmo::time::countsPerSecond;
using kalmo::time::recordOfCount;

namespace {

// Both values are in counts of 100 ns. The type serves for readings since the thread started as
// well as for durations.
struct ThreadTimes {
    std::uint64_t user;
    std::uint64_t kernel;
};

// A microsecond is 10 counts, so 2 s and 5 µs gives 20,000,050.
std::uint64_t countOfTimeval(const timeval& value) {
    return static_cast<std::uint64_t>(value.tv_sec) * countsPerSecond +
           static_cast<std::uint64_t>(value.tv_usec) * 10u;
}

// RUSAGE_THREAD covers the calling thread alone, so a counter has to be updated on the thread that
// initialised it for the difference to mean anything.
std::optional<ThreadTimes> readThreadTimes() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return std::nullopt;
    return ThreadTimes{countOfTimeval(usage.ru_utime), countOfTimeval(usage.ru_stime)};
}

struct CounterCounts {
    std::uint64_t userAtInit;
    std::uint64_t kernelAtInit;
    std::uint64_t userElapsed;
    std::uint64_t kernelElapsed;
};

// All four records must be valid. A counter of zero bytes is refused here, because year 0 lies
// before 1601.
std::optional<CounterCounts> countsOf(const TimeCounter& counter) {
    auto userAtInit = countOfRecord(counter.userTimeAtInit);
    auto kernelAtInit = countOfRecord(counter.kernelTimeAtInit);
    auto userElapsed = countOfRecord(counter.userTimeElapsed);
    auto kernelElapsed = countOfRecord(counter.kernelTimeElapsed);
    if (!userAtInit || !kernelAtInit || !userElapsed || !kernelElapsed) return std::nullopt;
    return CounterCounts{*userAtInit, *kernelAtInit, *userElapsed, *kernelElapsed};
}

// The durations from the counter's initialisation to the given thread times; nothing when
// the times lie before it (the counter was set up on another thread).
std::optional<ThreadTimes> elapsedSinceInit(const CounterCounts& counts, const ThreadTimes& now) {
    // Checked before subtracting, since unsigned values would wrap to huge durations.
    if (now.user < counts.userAtInit || now.kernel < counts.kernelAtInit) return std::nullopt;
    return ThreadTimes{now.user - counts.userAtInit, now.kernel - counts.kernelAtInit};
}

struct ElapsedRecords {
    CalendarTime user;
    CalendarTime kernel;
};

// Gives both records or nothing, so callers never store one time without the other. Each record
// keeps whole milliseconds: 12,345 counts are stored as 1 ms.
std::optional<ElapsedRecords> recordsOf(const ThreadTimes& times) {
    auto user = recordOfCount(times.user);
    auto kernel = recordOfCount(times.kernel);
    if (!user || !kernel) return std::nullopt;
    return ElapsedRecords{*user, *kernel};
}

// Works out the counter's new elapsed times from one reading without changing anything.
std::optional<ElapsedRecords> elapsedAt(const TimeCounter& counter, const ThreadTimes& now,
                                        ThreadTimes* sincePreviousUpdate) {
    auto counts = countsOf(counter);
    if (!counts) return std::nullopt;
    auto elapsed = elapsedSinceInit(*counts, now);
    // Time must not have run back since the previous update either, or the increment below would
    // wrap.
    if (!elapsed || elapsed->user < counts->userElapsed || elapsed->kernel < counts->kernelElapsed)
        return std::nullopt;
    // The new time still has its full precision while the stored one was rounded down, so the part
    // dropped last time returns in this increment. With 5 ms stored and 80,500 counts now, the
    // increment is 30,500, and an accumulator at 5 ms moves to 8 ms just as the counter does.
    if (sincePreviousUpdate != nullptr)
        *sincePreviousUpdate = ThreadTimes{elapsed->user - counts->userElapsed,
                                           elapsed->kernel - counts->kernelElapsed};
    return recordsOf(*elapsed);
}

// Splits as convertTimeToSecs does, and skips an output that the caller passed as null.
void splitCount(std::uint64_t count, std::int64_t* seconds, std::int64_t* nanoseconds) {
    if (seconds != nullptr) *seconds = static_cast<std::int64_t>(count / countsPerSecond);
    if (nanoseconds != nullptr)
        *nanoseconds = static_cast<std::int64_t>(count % countsPerSecond * 100);
}

} // namespace

KALMO_API int initTimeCounter(TimeCounter* counter) {
    if (counter == nullptr) return 0;
    auto now = readThreadTimes();
    if (!now) return 0;
    // Both pairs of records are made before the counter is touched, so a failure leaves it as it
    // was.
    auto atInit = recordsOf(*now);
    auto zero = recordsOf(ThreadTimes{0, 0});
    if (!atInit || !zero) return 0;
    // Also sets the number of updates back to 0.
    std::memset(counter, 0, sizeof *counter);
    counter->userTimeAtInit = atInit->user;
    counter->kernelTimeAtInit = atInit->kernel;
    // Zero durations rather than zero bytes, which are no calendar record, so that a fresh
    // counter extracts as 0 and can serve as an accumulator.
    counter->userTimeElapsed = zero->user;
    counter->kernelTimeElapsed = zero->kernel;
    return 1;
}

// The elapsed times are worked out afresh from the initial ones at each update and replace the old
// ones, so rounding to milliseconds does not build up over many updates. Nothing is written until
// every step has succeeded.
KALMO_API int updateTimeCounter(TimeCounter* counter) {
    if (counter == nullptr) return 0;
    auto now = readThreadTimes();
    if (!now) return 0;
    auto counts = countsOf(*counter);
    if (!counts) return 0;
    auto elapsed = elapsedSinceInit(*counts, *now);
    auto records = elapsed ? recordsOf(*elapsed) : std::nullopt;
    if (!records) return 0;
    counter->userTimeElapsed = records->user;
    counter->kernelTimeElapsed = records->kernel;
    ++counter->updates;
    return 1;
}

// One reading serves both counters, so no time falls between them. The counter gets its new
// elapsed time, while the accumulator gains only the increment since the counter's previous update
// and can therefore collect from several counters.
KALMO_API int updateTimeCounterAndAccumulate(TimeCounter* counter, TimeCounter* accumulator) {
    if (counter == nullptr || accumulator == nullptr) return 0;
    auto now = readThreadTimes();
    if (!now) return 0;
    ThreadTimes increment{};
    auto counterElapsed = elapsedAt(*counter, *now, &increment);
    // The same object for both is refused: the counter's times are stored last and would overwrite
    // the sums. countsOf also requires the accumulator's initial times to be valid, though the
    // sums do not use them.
    auto sums = accumulator != counter ? countsOf(*accumulator) : std::nullopt;
    if (!counterElapsed || !sums) return 0;
    auto accumulated = recordsOf(
        ThreadTimes{sums->userElapsed + increment.user, sums->kernelElapsed + increment.kernel});
    if (!accumulated) return 0;
    // Every check lies above this line, so either both counters change or neither does.
    accumulator->userTimeElapsed = accumulated->user;
    accumulator->kernelTimeElapsed = accumulated->kernel;
    ++accumulator->updates;
    counter->userTimeElapsed = counterElapsed->user;
    counter->kernelTimeElapsed = counterElapsed->kernel;
    ++counter->updates;
    return 1;
}

// Needs only the two elapsed records to be valid, not the initial ones, and each output may be
// null.
KALMO_API int extractTimeCounter(const TimeCounter* counter, std::int64_t* totalSeconds,
                                 std::int64_t* totalNanoseconds, std::int64_t* kernelSeconds,
                                 std::int64_t* kernelNanoseconds, std::int64_t* userSeconds,
                                 std::int64_t* userNanoseconds) {
    if (counter == nullptr) return 0;
    auto user = countOfRecord(counter->userTimeElapsed);
    auto kernel = countOfRecord(counter->kernelTimeElapsed);
    if (!user || !kernel) return 0;
    // The total is added as counts before it is split, so the nanoseconds carry into the seconds:
    // 1.25 s and 2.9 s give 4 s and 150,000,000 ns.
    splitCount(*user + *kernel, totalSeconds, totalNanoseconds);
    splitCount(*kernel, kernelSeconds, kernelNanoseconds);
    splitCount(*user, userSeconds, userNanoseconds);
    return 1;
}
