// The record ring: storing with a wait for room, taking with a wait for data, finish and wake.
#include "record_ring.h"

#include "brief_look.h"

namespace nimbra {

namespace {

constexpr std::int32_t roomWait = 100000000;

} // namespace

RecordRing::~RecordRing() {
    deleteSyncSignal(room_);
    deleteSyncSignal(data_);
}

bool RecordRing::create() {
    data_ = createSyncSignal(0, 0);
    room_ = createSyncSignal(0, 0);
    return data_ && room_;
}

void RecordRing::store(const ReceiverRecord& record) {
    for (;;) {
        const int write = write_.load(std::memory_order_relaxed);
        const int next = (write + 1) % slotCount;
        const auto full = [&] { return next == read_.load(std::memory_order_acquire); };
        if (!full()) {
            slots_[write] = record;
            // Sequentially consistent with the taker's announcement that it sleeps: either it
            // sees this record or this sees it sleeping.
            write_.store(next);
            if (takeSleeping_.load()) setSyncSignal(data_);
            return;
        }
        if (changesSoon([&] { return !full(); })) continue;
        storeSleeping_.store(true);
        if (full()) receiveSyncSignal(roomWait, room_);
        storeSleeping_.store(false);
    }
}

int RecordRing::take(std::int32_t wait, ReceiverRecord* record) {
    const int read = read_.load(std::memory_order_relaxed);
    const auto empty = [&] { return write_.load(std::memory_order_acquire) == read; };
    if (empty() && !finished_.load() && !changesSoon([&] { return !empty(); })) {
        takeSleeping_.store(true);
        if (empty() && !finished_.load()) receiveSyncSignal(wait, data_);
        takeSleeping_.store(false);
    }
    if (empty()) {
        // The end is announced after the last store: seen, the ring is known to stay empty.
        if (!finished_.load()) return 0;
        return empty() ? -1 : 0;
    }
    *record = slots_[read];
    // Sequentially consistent with a store's announcement that it sleeps, as in store.
    read_.store((read + 1) % slotCount);
    if (storeSleeping_.load()) setSyncSignal(room_);
    return 1;
}

void RecordRing::finishInput() {
    finished_.store(true);
    setSyncSignal(data_);
}

void RecordRing::wake() { setSyncSignal(data_); }

int RecordRing::waiting() const { return (write_.load() - read_.load() + slotCount) % slotCount; }

} // namespace nimbra
