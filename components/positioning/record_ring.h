// The GPS layer's record ring: 10 slots of one receiver record, at most 9 waiting, one parser
// storing and one forwarder taking, each with one exchange of indices, no lock. A store that
// finds no room looks briefly for the forwarder to take one, then sleeps; a forwarder that
// finds no record sleeps at once. Each sleeps on a wake (room, data) that the other sets only
// while it sleeps, and records stored together wake the forwarder once.
#pragma once

#include <atomic>
#include <cstdint>

#include "positioning/receiver_record.h"
#include "ring_wake.h"

namespace nimbra {

class RecordRing {
public:
    static constexpr int slotCount = 10;

    RecordRing() = default;
    RecordRing(const RecordRing&) = delete;
    RecordRing& operator=(const RecordRing&) = delete;

    // Stores count records of 56 bytes each (unaligned, as a pipe hands them), waiting for
    // room as need be; a sleeping taker is woken once for them, or before the store sleeps.
    void store(const void* records, int count);
    // 1 and the oldest record; 0 when none came within the wait (or a wake arrived);
    // -1 when the ring is empty after finishInput.
    int take(std::int32_t wait, ReceiverRecord* record);
    void finishInput();
    void wake();
    int waiting() const;

private:
    RingWake data_;
    RingWake room_;
    ReceiverRecord slots_[slotCount] = {};
    // Written only by the storing side and the taking side respectively.
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> takeSleeping_{false};
    std::atomic<bool> storeSleeping_{false};
};

} // namespace nimbra
