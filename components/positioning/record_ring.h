// The GPS layer's record ring: 10 slots of one receiver record, at most 9 waiting, one parser
// storing and one forwarder taking, each with one exchange of indices, no lock. A side that
// finds no room or no record looks briefly for the other to act, then sleeps on a signal
// (room, data) that the other sets only while it sleeps.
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
    int waiting() const;

private:
    KalmoSyncSignal* data_ = nullptr;
    KalmoSyncSignal* room_ = nullptr;
    ReceiverRecord slots_[slotCount] = {};
    // Written only by the storing side and the taking side respectively.
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> takeSleeping_{false};
    std::atomic<bool> storeSleeping_{false};
};

} // namespace nimbra
