// The GPS layer's record ring: 10 slots of one receiver record, at most 9 waiting. The
// parser stores (waiting for room on a signal), the forwarder takes (waiting on the data
// signal). A side that finds no room or no record looks briefly for the other to act, then
// sleeps; the other sets the signal only while it sleeps.
#pragma once

#include <atomic>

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
    KalmoSyncSignal* data_ = nullptr;
    KalmoSyncSignal* room_ = nullptr;
    ReceiverRecord slots_[slotCount] = {};
    int write_ = 0;
    int read_ = 0;
    bool finished_ = false;
    bool takeSleeping_ = false;
    bool storeSleeping_ = false;
    // Counts of records stored and taken, for the look before a side sleeps.
    std::atomic<unsigned> stores_{0};
    std::atomic<unsigned> takes_{0};
};

} // namespace nimbra
