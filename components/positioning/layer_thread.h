// A layer's own thread: started on open, and on close asked to end through its stop signal
// and awaited, so it never dies in the middle of a ring operation.
#pragma once

#include <atomic>

#include "kalmo/concurrency.h"

namespace nimbra {

class LayerThread {
public:
    LayerThread() = default;
    LayerThread(const LayerThread&) = delete;
    LayerThread& operator=(const LayerThread&) = delete;
    ~LayerThread();

    bool create();
    // kalmoUnavailable when it runs already, kalmoFailed when it cannot be started, else
    // kalmoOk.
    int start(KalmoThreadFunction function, KalmoWord argument);
    // Sets the stop signal, calls wake so that a waiting thread sees it, and awaits the end.
    void stop(void (*wake)(void* context), void* context);
    // Awaits an end the thread comes to by itself.
    void join();
    bool running() const { return thread_ != nullptr; }
    KalmoSyncSignal* stopSignal() const { return stop_; }
    // Set with the stop signal; read without a wait, so a loop can look at it per byte.
    const std::atomic<bool>& stopRequested() const { return stopRequested_; }

private:
    KalmoSyncSignal* stop_ = nullptr;
    std::atomic<bool> stopRequested_{false};
    KalmoThread* thread_ = nullptr;
};

} // namespace nimbra
