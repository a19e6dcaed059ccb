// Entering and leaving a blocking point, and waking a thread that waits in one.
#include "blocking_point.h"

namespace kalmo::concurrency {

BlockingPointScope::BlockingPointScope(KalmoPlatformThread* self, Waitable& waitable)
    : self_(self) {
    if (self_ != nullptr) {
        std::lock_guard<std::mutex> control(self_->controlLock);
        self_->currentWait = &waitable;
    }
}

BlockingPointScope::~BlockingPointScope() {
    if (self_ != nullptr) {
        std::lock_guard<std::mutex> control(self_->controlLock);
        self_->currentWait = nullptr;
    }
}

void interruptBlockingPoint(KalmoPlatformThread* thread) {
    std::lock_guard<std::mutex> control(thread->controlLock);
    if (thread->currentWait != nullptr) {
        // Taking the waitable's lock orders this wake-up after the waiter's last look at its
        // requests, or before its next one.
        std::lock_guard<std::mutex> waiting(thread->currentWait->lock);
        thread->currentWait->changed.notify_all();
    }
}

} // namespace kalmo::concurrency
