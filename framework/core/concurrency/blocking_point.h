// The framework's blocking points: every wait inside Kalmo goes through waitAtBlockingPoint,
// which is where a framework thread takes up a request to stop or to suspend it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "kalmo/concurrency.h"
#include "time_limit.h"

namespace kalmo::concurrency {

// Something a thread can wait on: its state is guarded by `lock`, and whoever changes it
// notifies `changed`.
struct Waitable {
    std::mutex lock;
    std::condition_variable changed;
};

// Unwinds a framework thread to its entry. Deliberately not derived from std::exception, so
// that handlers for ordinary errors let them pass.
struct ThreadExitUnwind {
    int result;
};
struct ThreadStopUnwind {};

} // namespace kalmo::concurrency

struct KalmoPlatformThread {
    KalmoThreadFunction function;
    KalmoWord argument;
    // One held by the record that started it, one by the running thread.
    std::atomic<int> references{2};

    // Guarded by the thread-end lock (threadEnds().lock).
    KalmoThread* record = nullptr; // null once detached: a stopped thread no longer writes it
    bool ended = false;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> suspendRequested{false};
    // Guarded by controlLock; never taken while holding a Waitable's lock.
    std::mutex controlLock;
    kalmo::concurrency::Waitable* currentWait = nullptr;
};

namespace kalmo::concurrency {

// The framework thread the caller runs on, or null for any other thread.
KalmoPlatformThread* currentFrameworkThread();

// Wakes the thread if it waits at a blocking point, so that it looks at its requests again.
// Set the request first.
void interruptBlockingPoint(KalmoPlatformThread* thread);

enum class WaitOutcome { ready, timedOut };

// Marks the caller's framework thread as waiting on a waitable for as long as it lives.
class BlockingPointScope {
public:
    BlockingPointScope(KalmoPlatformThread* self, Waitable& waitable);
    ~BlockingPointScope();
    BlockingPointScope(const BlockingPointScope&) = delete;
    BlockingPointScope& operator=(const BlockingPointScope&) = delete;

private:
    KalmoPlatformThread* self_;
};

// Waits until ready() holds or the deadline has passed; ready() runs under waitable.lock and
// may consume what it found. On a framework thread a stop request unwinds from here and a
// suspension parks here, neither consuming anything. During unwinding the requests are left
// alone, because a second unwinding would end the process.
template <class Ready>
WaitOutcome waitAtBlockingPoint(Waitable& waitable, const Deadline& deadline, Ready&& ready) {
    KalmoPlatformThread* self = currentFrameworkThread();
    if (self != nullptr && std::uncaught_exceptions() > 0) {
        self = nullptr;
    }
    BlockingPointScope scope(self, waitable);
    std::unique_lock<std::mutex> held(waitable.lock);
    for (;;) {
        if (self != nullptr && self->stopRequested.load()) {
            throw ThreadStopUnwind{};
        }
        if (self != nullptr && self->suspendRequested.load()) {
            waitable.changed.wait(held);
            continue;
        }
        if (ready()) {
            return WaitOutcome::ready;
        }
        if (deadline.passed()) {
            return WaitOutcome::timedOut;
        }
        if (deadline.unlimited) {
            waitable.changed.wait(held);
        } else {
            waitable.changed.wait_until(held, deadline.at);
        }
    }
}

} // namespace kalmo::concurrency
