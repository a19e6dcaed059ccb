// The record ring: storing with a wait for room, taking with a wait for data, finish and wake.
#include "record_ring.h"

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
    data_ = createSyncSignal(1, 0);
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
            setSyncSignal(data_);
            unlockMutex(mutex_);
            return;
        }
        unlockMutex(mutex_);
        receiveSyncSignal(roomWait, room_);
    }
}

int RecordRing::take(std::int32_t wait, ReceiverRecord* record) {
    if (receiveSyncSignal(wait, data_) != 0) return 0;
    lockMutex(mutex_);
    if (write_ == read_) {
        clearSyncSignal(data_);
        const bool finished = finished_;
        unlockMutex(mutex_);
        return finished ? -1 : 0;
    }
    const bool wasFull = (write_ + 1) % slotCount == read_;
    *record = slots_[read_];
    read_ = (read_ + 1) % slotCount;
    if (wasFull) setSyncSignal(room_);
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
