// The record ring: storing runs with a wait for room, taking with a wait for data, finish and wake.
#include "record_ring.h"

#include <cstring>

#include "brief_look.h"

namespace nimbra {

namespace {

constexpr std::int32_t roomWait = 100000000;

} // namespace

void RecordRing::store(const void* records, int count) {
    const auto* bytes = static_cast<const unsigned char*>(records);
    // Sequentially consistent with the taker's announcement that it sleeps: either it sees
    // the records stored or this sees it sleeping.
    const auto wakeTaker = [this] {
        if (takeSleeping_.load()) data_.set();
    };
    for (int stored = 0; stored < count;) {
        const int write = write_.load(std::memory_order_relaxed);
        const int next = (write + 1) % slotCount;
        const auto full = [&] { return next == read_.load(std::memory_order_acquire); };
        if (!full()) {
            std::memcpy(&slots_[write], bytes + stored * receiverRecordSize, receiverRecordSize);
            write_.store(next);
            ++stored;
            continue;
        }
        wakeTaker();
        if (changesSoon([&] { return !full(); })) continue;
        storeSleeping_.store(true);
        if (full()) room_.wait(roomWait);
        storeSleeping_.store(false);
    }
    wakeTaker();
}

int RecordRing::take(std::int32_t wait, ReceiverRecord* record) {
    const int read = read_.load(std::memory_order_relaxed);
    const auto empty = [&] { return write_.load(std::memory_order_acquire) == read; };
    // No look for a record before sleeping: records come in groups, one wake for each.
    if (empty() && !finished_.load()) {
        takeSleeping_.store(true);
        if (empty() && !finished_.load()) data_.wait(wait);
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
    if (storeSleeping_.load()) room_.set();
    return 1;
}

void RecordRing::finishInput() {
    finished_.store(true);
    data_.set();
}

void RecordRing::wake() { data_.set(); }

int RecordRing::waiting() const { return (write_.load() - read_.load() + slotCount) % slotCount; }

} // namespace nimbra
