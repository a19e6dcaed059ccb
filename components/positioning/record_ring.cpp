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
    deleteMutex(mutex_);
}

bool RecordRing::create() {
    mutex_ = createMutex();
    data_ = createSyncSignal(0, 0);
    room_ = createSyncSignal(0, 0);
    return mutex_ && data_ && room_;
}

void RecordRing::store(const ReceiverRecord& record) {
    for (;;) {
        lockMutex(mutex_);
        const int next = (write_ + 1) % slotCount;
        if (next != read_) {
            slots_[write_] = record;
            write_ = next;
            stores_.fetch_add(1, std::memory_order_relaxed);
            if (takeSleeping_) {
                takeSleeping_ = false;
                setSyncSignal(data_);
            }
            unlockMutex(mutex_);
            return;
        }
        const unsigned takes = takes_.load(std::memory_order_relaxed);
        unlockMutex(mutex_);
        if (changesSoon([&] { return takes_.load(std::memory_order_relaxed) != takes; })) continue;
        lockMutex(mutex_);
        const bool full = (write_ + 1) % slotCount == read_;
        storeSleeping_ = full;
        unlockMutex(mutex_);
        if (full) receiveSyncSignal(roomWait, room_);
    }
}

int RecordRing::take(std::int32_t wait, ReceiverRecord* record) {
    lockMutex(mutex_);
    if (write_ == read_ && !finished_) {
        const unsigned stores = stores_.load(std::memory_order_relaxed);
        unlockMutex(mutex_);
        changesSoon([&] { return stores_.load(std::memory_order_relaxed) != stores; });
        lockMutex(mutex_);
        if (write_ == read_ && !finished_) {
            takeSleeping_ = true;
            unlockMutex(mutex_);
            receiveSyncSignal(wait, data_);
            lockMutex(mutex_);
            takeSleeping_ = false;
        }
    }
    if (write_ == read_) {
        const bool finished = finished_;
        unlockMutex(mutex_);
        return finished ? -1 : 0;
    }
    *record = slots_[read_];
    read_ = (read_ + 1) % slotCount;
    takes_.fetch_add(1, std::memory_order_relaxed);
    if (storeSleeping_) {
        storeSleeping_ = false;
        setSyncSignal(room_);
    }
    unlockMutex(mutex_);
    return 1;
}

void RecordRing::finishInput() {
    lockMutex(mutex_);
    finished_ = true;
    setSyncSignal(data_);
    unlockMutex(mutex_);
}

void RecordRing::wake() { setSyncSignal(data_); }

int RecordRing::waiting() {
    lockMutex(mutex_);
    const int count = (write_ - read_ + slotCount) % slotCount;
    unlockMutex(mutex_);
    return count;
}

} // namespace nimbra
