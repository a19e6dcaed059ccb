// Helpers for the concurrency tests: bounded waits, so that a fault fails a test instead of
// hanging it, and small thread functions driven through their argument.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "kalmo/concurrency.h"

namespace concurrency_test {

// About two seconds: the longest single wait a Kalmo time can express.
constexpr std::int32_t longWait = 2000000000;

// The thread's result once it has ended; -3 when it did not end within ten seconds.
inline int awaitEnd(KalmoThread* thread) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int result = waitThreadTermination(longWait, 1, &thread);
        if (result != -3) {
            return result;
        }
    }
    return -3;
}

inline KalmoWord word(const void* address) { return reinterpret_cast<KalmoWord>(address); }

template <class T>
T* from(KalmoWord argument) {
    return reinterpret_cast<T*>(argument);
}

// Sets a signal when it goes out of scope, also when its thread is unwound.
class SetOnLeaving {
public:
    explicit SetOnLeaving(KalmoSyncSignal* signal) : signal_(signal) {}
    ~SetOnLeaving() { setSyncSignal(signal_); }
    SetOnLeaving(const SetOnLeaving&) = delete;
    SetOnLeaving& operator=(const SetOnLeaving&) = delete;

private:
    KalmoSyncSignal* signal_;
};

// A signal of a test's record, deleted with the record; it stands wherever a signal is asked for.
class OwnedSignal {
public:
    explicit OwnedSignal(bool manualReset) : signal_(createSyncSignal(manualReset ? 1 : 0, 0)) {}
    ~OwnedSignal() { deleteSyncSignal(signal_); }
    OwnedSignal(const OwnedSignal&) = delete;
    OwnedSignal& operator=(const OwnedSignal&) = delete;
    operator KalmoSyncSignal*() const { return signal_; }

private:
    KalmoSyncSignal* signal_;
};

class ConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(initConcurrency(), 0); }
};

} // namespace concurrency_test
