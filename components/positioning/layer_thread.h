// A layer's own thread: started on open, and on close asked to end through its stop signal
// and awaited, so it never dies in the middle of a ring operation.
#pragma once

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

private:
    KalmoSyncSignal* stop_ = nullptr;
    KalmoThread* thread_ = nullptr;
};

} // namespace nimbra
