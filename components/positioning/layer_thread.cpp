// A layer's thread: started, asked to stop through its signal, woken and awaited.
#include "layer_thread.h"

#include "kalmo/base.h"

namespace nimbra {

// Runs one thread at a time and ends it by request. stop sets the flag and the signal before it
// calls wake, so the woken thread finds the request, and join then waits and deletes. A thread
// that ended by itself still counts as running until join or stop.
LayerThread::~LayerThread() {
    if (thread_) stop(nullptr, nullptr);
    deleteSyncSignal(stop_);
}

bool LayerThread::create() {
    stop_ = createSyncSignal(1, 0);
    return stop_ != nullptr;
}

int LayerThread::start(KalmoThreadFunction function, KalmoWord argument) {
    if (thread_) return kalmoUnavailable;
    // Clears the last run's request before the new thread can see it.
    clearSyncSignal(stop_);
    stopRequested_ = false;
    KalmoThread* thread = createThread(function, argument);
    if (!thread) return kalmoFailed;
    if (startThread(thread) != 0) {
        deleteThread(thread);
        return kalmoFailed;
    }
    thread_ = thread;
    return kalmoOk;
}

void LayerThread::stop(void (*wake)(void* context), void* context) {
    if (!thread_) return;
    stopRequested_ = true;
    setSyncSignal(stop_);
    if (wake) wake(context);
    join();
}

void LayerThread::join() {
    if (!thread_) return;
    waitThreadTermination(-1, 1, &thread_);
    deleteThread(thread_);
    thread_ = nullptr;
}

} // namespace nimbra
