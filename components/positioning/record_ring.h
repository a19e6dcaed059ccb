// The GPS layer's record ring: 10 slots of one receiver record, at most 9 waiting. The
// parser stores (waiting for room on a signal), the forwarder takes (waiting on the data
// signal, which is set with every record stored and cleared when the ring is found empty).
#pragma once

#include "kalmo/concurrency.h"
#include "positioning/receiver_record.h"

namespace nimbra {

class RecordRing {
public:
    static constexpr int slotCount = 10;

    RecordRing() = default;
    RecordRing(const RecordRing&) = delete;
    RecordRing& operator=(const RecordRing&) = delete;
    ~RecordRing();

    bool create();
    void store(const ReceiverRecord& record);
    // 1 and the oldest record; 0 when none came within the wait (or a wake arrived);
    // -1 when the ring is empty after finishInput.
    int take(std::int32_t wait, ReceiverRecord* record);
    void finishInput();
    void wake();
    int waiting();

private:
    KalmoMutex* mutex_ = nullptr;
    KalmoSyncSignal* data_ = nullptr; // manual reset
    KalmoSyncSignal* room_ = nullptr;
    ReceiverRecord slots_[slotCount] = {};
    int write_ = 0;
    int read_ = 0;
    bool finished_ = false;
};

} // namespace nimbra
