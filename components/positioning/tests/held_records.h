// Records kept by a receiving end that a test can hold: while held, every delivery waits at
// the gate, backing the stream up behind it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "positioning/receiver_record.h"

namespace nimbra_test {

class HeldRecords {
public:
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // On the delivering thread: waits while held, then keeps the record.
    void take(const nimbra::ReceiverRecord& record) {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
        records_.push_back(record);
    }
    std::vector<nimbra::ReceiverRecord> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return records_.size();
    }
    // Deliveries waiting at the gate.
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
    std::vector<nimbra::ReceiverRecord> records_;
};

} // namespace nimbra_test
